#pragma once

class catalogue_window;

// Lets the user drop a list file (CSV or text) on the title list to import
// it; other drops are left to the list.
void accept_list_drops(catalogue_window *window);
