// A shader program compiled and linked from GLSL ES 3.00 sources in our code. A compile or link
// error is logged with GL's own message and leaves the program invalid, never a crash.
//
//   GlProgram program(device, vertexSource, fragmentSource);
//   if (program.Valid()) { program.Use(); glUniform4f(program.Uniform("colour"), 1, 1, 1, 1); }
#pragma once

#include <string>
#include <string_view>

class GlDevice;

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(GlDevice& device, std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;

    bool Valid() const { return name != 0; }
    // GL's compile or link message when invalid.
    const std::string& Error() const { return error; }
    void Use() const;
    // A uniform's location, -1 if the program has none of that name. Asks GL each time: look
    // locations up once, not every draw.
    int Uniform(const char* uniform) const;

private:
    unsigned name = 0;
    std::string error;
};
