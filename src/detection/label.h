#ifndef PERNORA_DETECTION_LABEL_H
#define PERNORA_DETECTION_LABEL_H

#include <string>
#include <string_view>
#include <vector>

// A reading of a file's bytes: the label of an encoding, and what the bytes
// cost as text in it (see text_cost), less the evidence for it (the
// detector's word, the file's own declaration) and more by how seldom
// Japanese offices receive files in it.
struct Reading
{
    std::string label;
    double cost;
};

// The readings weighed for bytes the detector named so (empty when it named
// none): the detector's own first (for no name, or UTF-8 that the bytes are
// not, "utf-8" or "UTF-8" at an infinite cost, as its reading replaces
// bytes), then those that the bytes may be in instead and that were likely
// enough to be weighed whole. None where the detector's name stands whatever
// the bytes hold; the detector's alone, at no cost, where no other reading
// came near it over the file's first lines.
std::vector<Reading> weighed_readings(std::string_view detected, std::string_view bytes);

// The label of the encoding a file is decoded in, from the detector's name for
// it: the cheapest of the weighed readings, else that name, or "utf-8" for
// none.
std::string encoding_label(std::string_view detected, std::string_view bytes);

#endif
