#pragma once

#include "store/list_reading.h"

// The five counts of the statistics line, kept by difference as titles
// come and go.
struct title_counts
{
    int total = 0;
    int dvd = 0;
    int bluray = 0;
    int combo = 0;
    int lent = 0;

    void add(unsigned char groups, int sign)
    {
        total += sign;
        dvd += (groups & title_group::dvd) != 0 ? sign : 0;
        bluray += (groups & title_group::bluray) != 0 ? sign : 0;
        combo += (groups & title_group::combo) != 0 ? sign : 0;
        lent += (groups & title_group::lent) != 0 ? sign : 0;
    }
};
