// The GL state of a host that lends its context for a frame. Made before drawing, it keeps what
// the host had bound and enabled and sets what the passes assume (no pixel buffers, tightly
// packed rows, no stencil, every colour channel written); gone, it gives the host its state
// back, so a host's own drawing around ours needs nothing set again.
//
//   {
//       GlHostState kept;
//       ... draw into GlTarget::Host(...) ...
//   }   // the host's state again
#pragma once

#include <array>

class GlHostState {
public:
    GlHostState();
    ~GlHostState();
    GlHostState(const GlHostState&) = delete;
    GlHostState& operator=(const GlHostState&) = delete;

private:
    std::array<int, 4> viewport{};
    std::array<int, 4> scissorBox{};
    std::array<float, 4> clearColour{};
    std::array<unsigned char, 4> colourMask{};
    float clearDepth = 1;
    int drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;
    int program = 0, vertexArray = 0, arrayBuffer = 0;
    int unpackBuffer = 0, packBuffer = 0;
    int activeTexture = 0, texture = 0, sampler = 0;
    int blendSourceRgb = 0, blendDestinationRgb = 0, blendSourceAlpha = 0,
        blendDestinationAlpha = 0;
    int blendEquationRgb = 0, blendEquationAlpha = 0;
    int depthFunction = 0, cullMode = 0, frontFace = 0;
    unsigned char depthMask = 1;
    int packAlignment = 4, unpackAlignment = 4;
    int unpackRowLength = 0, unpackSkipRows = 0, unpackSkipPixels = 0, unpackImageHeight = 0,
        unpackSkipImages = 0;
    int packRowLength = 0, packSkipRows = 0, packSkipPixels = 0;
    bool blend = false, depthTest = false, cullFace = false, scissorTest = false,
         stencilTest = false, polygonOffset = false, alphaToCoverage = false,
         rasterizerDiscard = false, dither = true;
};
