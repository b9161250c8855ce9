/*
 * Borrows a GL context by copying selected state into the members of one object and writing it
 * back when that object ends. The constructor reads each value before changing it; Take() and
 * Store() do both steps at once for switches and pixel store values. The destructor only writes,
 * so a value read too late in the constructor is lost to the host. GL's functions must be loaded
 * and the same context current at both ends, which is why the object belongs in a scope around the
 * drawing.
 */
#include "platform/render/desktop/gl/GlHostState.h"

#include <glad/gles2.h>

namespace {

// For state that is one integer, enum or object name. A query that writes several values, such as
// GL_VIEWPORT with its four, would run past `value` and needs an array instead.
int Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void Switch(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// The capability's state now, and off from here on (`on`: on from here on).
bool Take(GLenum capability, bool on = false) {
    // The query has to come before Switch(), or the destructor would restore our setting instead
    // of the host's.
    const bool was = glIsEnabled(capability) == GL_TRUE;
    Switch(capability, on);
    return was;
}

// The pixel store's value now, and `value` from here on.
int Store(GLenum name, int value) {
    const int was = Integer(name);
    glPixelStorei(name, value);
    return was;
}

}  // namespace

GlHostState::GlHostState() {
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask.data());
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    drawFramebuffer = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
    readFramebuffer = Integer(GL_READ_FRAMEBUFFER_BINDING);
    renderbuffer = Integer(GL_RENDERBUFFER_BINDING);
    program = Integer(GL_CURRENT_PROGRAM);
    vertexArray = Integer(GL_VERTEX_ARRAY_BINDING);
    arrayBuffer = Integer(GL_ARRAY_BUFFER_BINDING);
    unpackBuffer = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
    packBuffer = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
    // Has to be read before unit 0 is selected. The texture and sampler queries answer for the
    // active unit, so those two come after the selection.
    activeTexture = Integer(GL_ACTIVE_TEXTURE);
    // The passes draw with unit 0: its picture is the one to give back.
    glActiveTexture(GL_TEXTURE0);
    texture = Integer(GL_TEXTURE_BINDING_2D);
    // A sampler of the host's on that unit would override the pictures' own filtering.
    sampler = Integer(GL_SAMPLER_BINDING);
    // The first 0 is a unit index, not GL_TEXTURE0; the second unbinds the sampler, so the
    // texture's own parameters apply.
    glBindSampler(0, 0);
    // The factors, depth function, cull mode and winding are only read here, but
    // GlMeshPass::Draw() sets them, so they must be kept. The two blend equations have to be read
    // before glBlendEquation() below overwrites both.
    blendSourceRgb = Integer(GL_BLEND_SRC_RGB);
    blendDestinationRgb = Integer(GL_BLEND_DST_RGB);
    blendSourceAlpha = Integer(GL_BLEND_SRC_ALPHA);
    blendDestinationAlpha = Integer(GL_BLEND_DST_ALPHA);
    blendEquationRgb = Integer(GL_BLEND_EQUATION_RGB);
    blendEquationAlpha = Integer(GL_BLEND_EQUATION_ALPHA);
    depthFunction = Integer(GL_DEPTH_FUNC);
    cullMode = Integer(GL_CULL_FACE_MODE);
    frontFace = Integer(GL_FRONT_FACE);

    blend = Take(GL_BLEND);
    depthTest = Take(GL_DEPTH_TEST);
    cullFace = Take(GL_CULL_FACE);
    // A scissor left on would cut glClear() down to its box as well as the drawing.
    scissorTest = Take(GL_SCISSOR_TEST);
    stencilTest = Take(GL_STENCIL_TEST);
    polygonOffset = Take(GL_POLYGON_OFFSET_FILL);
    alphaToCoverage = Take(GL_SAMPLE_ALPHA_TO_COVERAGE);
    // With discard on, no primitive would reach the target and clears would be ignored too.
    rasterizerDiscard = Take(GL_RASTERIZER_DISCARD);
    dither = Take(GL_DITHER, true);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Uploads and reads go from and to our own memory, rows packed.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // With a buffer bound, GL takes the pointer given to an upload or read as an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Alignment 4 adds no padding to RGBA8 rows, whose length is a multiple of 4 bytes. A one-byte
    // format 3 pixels wide would still take 4 bytes a row.
    packAlignment = Store(GL_PACK_ALIGNMENT, 4);
    unpackAlignment = Store(GL_UNPACK_ALIGNMENT, 4);
    // A row length of 0 means that rows are as long as the picture being transferred is wide.
    unpackRowLength = Store(GL_UNPACK_ROW_LENGTH, 0);
    unpackSkipRows = Store(GL_UNPACK_SKIP_ROWS, 0);
    unpackSkipPixels = Store(GL_UNPACK_SKIP_PIXELS, 0);
    unpackImageHeight = Store(GL_UNPACK_IMAGE_HEIGHT, 0);
    unpackSkipImages = Store(GL_UNPACK_SKIP_IMAGES, 0);
    packRowLength = Store(GL_PACK_ROW_LENGTH, 0);
    packSkipRows = Store(GL_PACK_SKIP_ROWS, 0);
    packSkipPixels = Store(GL_PACK_SKIP_PIXELS, 0);
}

GlHostState::~GlHostState() {
    // Draw and read targets are restored one by one, since the host may have had two different
    // framebuffers bound and GL_FRAMEBUFFER would set both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClearDepthf(clearDepth);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    glUseProgram(static_cast<GLuint>(program));
    // This also brings back the host's element buffer binding, which is part of the vertex array.
    // The array buffer binding is not, so it has its own line.
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    // Unit 0 is the one whose texture was kept, so it has to be active for the bind; the host's
    // own active unit is selected only afterwards.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindSampler(0, static_cast<GLuint>(sampler));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glBlendFuncSeparate(
        static_cast<GLenum>(blendSourceRgb), static_cast<GLenum>(blendDestinationRgb),
        static_cast<GLenum>(blendSourceAlpha), static_cast<GLenum>(blendDestinationAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb),
                            static_cast<GLenum>(blendEquationAlpha));
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glCullFace(static_cast<GLenum>(cullMode));
    glFrontFace(static_cast<GLenum>(frontFace));
    Switch(GL_BLEND, blend);
    Switch(GL_DEPTH_TEST, depthTest);
    Switch(GL_CULL_FACE, cullFace);
    Switch(GL_SCISSOR_TEST, scissorTest);
    Switch(GL_STENCIL_TEST, stencilTest);
    Switch(GL_POLYGON_OFFSET_FILL, polygonOffset);
    Switch(GL_SAMPLE_ALPHA_TO_COVERAGE, alphaToCoverage);
    Switch(GL_RASTERIZER_DISCARD, rasterizerDiscard);
    Switch(GL_DITHER, dither);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, unpackSkipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, unpackSkipPixels);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, unpackImageHeight);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, unpackSkipImages);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
}
