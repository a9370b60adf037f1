#ifndef PERNORA_ATSPIBRIDGE_H
#define PERNORA_ATSPIBRIDGE_H

// Mends the positions Qt 5.15's AT-SPI bridge gives in window coordinates, by
// answering those requests in front of the bridge once a screen reader turns it
// on. Does nothing on a Qt whose bridge it does not know.
void answer_atspi_in_window_coordinates();

#endif
