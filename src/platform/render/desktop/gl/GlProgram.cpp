/*
 * Turns a pair of GLSL sources into one linked GL program object and owns that object until
 * destruction. The constructor starts the device, compiles the vertex and then the fragment
 * source, and links them; the first step to fail fills `error` and leaves `name` at 0. Validity
 * rests on `name` alone, so the other methods need no further state.
 */
#include "platform/render/desktop/gl/GlProgram.h"

#include <glad/gles2.h>

#include <utility>

#include "platform/engine/Log.h"
#include "platform/render/desktop/gl/GlDevice.h"

namespace {

// GL's length counts the closing zero, so a 10-character log reports 11 and is cut back to 10
// here. The minimum of one byte keeps an empty log well formed.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

// Returns 0 on failure, with `error` filled and the shader already deleted. The explicit length
// means the source need not end in a zero.
GLuint Compile(GLenum kind, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader did not compile: " + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(GlDevice& device, std::string_view vertexSource,
                     std::string_view fragmentSource) {
    if (!device.Start()) {
        error = device.Error();
        return;
    }
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    // Skipped after a vertex failure, so `error` keeps the first message.
    const GLuint fragment = vertex != 0 ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (vertex != 0 && fragment != 0) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE) {
            name = program;
        } else {
            error = "shader program did not link: " + ProgramLog(program);
            glDeleteProgram(program);
        }
    }
    // A linked program no longer needs its shaders: GL frees them once they are detached or the
    // program goes. Deleting 0 is ignored.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (name == 0) {
        Log::Error("GL: " + error);
    }
}

GlProgram::~GlProgram() {
    if (name != 0 && !GlNamesLost::Now()) {
        glDeleteProgram(name);
    }
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : name(std::exchange(other.name, 0)), error(std::move(other.error)) {}

// Without the self check, moving onto itself would delete the very program it keeps. Zeroing the
// source leaves one owner per name.
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (name != 0 && !GlNamesLost::Now()) {
            glDeleteProgram(name);
        }
        name = std::exchange(other.name, 0);
        error = std::move(other.error);
    }
    return *this;
}

// An invalid program binds 0, which is no program.
void GlProgram::Use() const {
    glUseProgram(name);
}

int GlProgram::Uniform(const char* uniform) const {
    return name == 0 ? -1 : glGetUniformLocation(name, uniform);
}
