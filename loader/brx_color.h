#ifndef KNOBFLIP_LOADER_BRX_COLOR_H
#define KNOBFLIP_LOADER_BRX_COLOR_H

#include <cstdint>

/// True for the LDraw colour numbers drawn see-through: 32 to 47, 57, and the transparent
/// direct-colour ranges 0x3000000 to 0x3FFFFFF and 0x5000000 to 0x7FFFFFF.
bool isTransparentColor(uint32_t number);

/// Writes the red, green, blue and alpha components (0 to 255) of an LDraw colour number;
/// numbers that name no colour come out orange.
void colorComponentsOfNumber(uint32_t number, int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha);

/// The colour number of the edges of a surface of colour NUMBER; with BLACKEDGES every edge is
/// black, or a transparent dark grey for a transparent surface.
uint32_t edgeColorOfNumber(uint32_t number, bool blackEdges);

/// Packs the low 8 bits of each component as red, green, blue, alpha from the most significant byte.
uint32_t packRGBA(int red, int green, int blue, int alpha);

#endif
