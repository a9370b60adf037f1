#ifndef PERNORA_DETECTION_DECLARED_H
#define PERNORA_DETECTION_DECLARED_H

#include <string>
#include <string_view>

// The encoding a file says it is in, spelled as the detector spells it: the
// charset of an HTML <meta> or a mail's Content-Type, or the encoding of an
// XML declaration, found in the first 4 KiB. Empty where the file says none,
// or names one that is not among those its readings are weighed in.
std::string declared_encoding(std::string_view bytes);

#endif
