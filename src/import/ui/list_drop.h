#pragma once

class MainWindow;

// Lets the user drop a list file (CSV or text) on the title list to import
// it; other drops are left to the list.
void accept_list_drops(MainWindow *window);
