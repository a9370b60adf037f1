#ifndef PERNORA_ACCESSIBILITY_H
#define PERNORA_ACCESSIBILITY_H

// What a screen reader meets in the window: the window as a window, and each
// read-only text area read line by line as its text holds the lines. Installed
// once for the whole program.
void install_accessibility();

#endif
