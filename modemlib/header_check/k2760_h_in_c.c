/* k2760.h is a C header as well: this file only includes it, compiled as C99 (the layout checks
 * left out) and as C11 (the layout checks in), so a C++-only construct in it fails the build. */
#include "k2760.h"
