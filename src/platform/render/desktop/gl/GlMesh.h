// A mesh on the GPU: vertices with position, normal and texture coordinate, drawn as triangles
// or lines. The shapes are one unit across, centred on the origin, in the engine's axes
// (+x right, +y up, +z forward); their triangles wind counter-clockwise seen from outside
// in right-handed terms, that is cross(b - a, c - a) points out.
//
//   GlMesh ball = GlMesh::Sphere(device);
//   GlMesh net = GlMesh::Net(device, 20, 10);
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

class GlDevice;

struct GlVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct GlMeshData {
    std::vector<GlVertex> vertices;
    std::vector<unsigned> indices;
    bool lines = false;
    // Open surfaces are seen from both sides; closed ones only from outside.
    bool twoSided = false;

    // A cube from -0.5 to 0.5.
    static GlMeshData Box();
    // Radius 0.5: `segments` around the y axis, `rings` from pole to pole.
    static GlMeshData Sphere(int segments = 48, int rings = 24);
    // Radius 0.5 around the y axis, from y = -0.5 to 0.5, with both caps.
    static GlMeshData Cylinder(int segments = 48);
    // A floor: the unit square in the x-z plane, facing +y.
    static GlMeshData Plane();
    // A picture's square in the x-y plane facing -z, towards a camera looking along +z; its
    // top-left corner (-0.5, 0.5) has texture coordinate (0, 0).
    static GlMeshData Quad();
    // Lines over the unit square in the x-y plane: columns x rows cells.
    static GlMeshData Net(int columns, int rows);
};

class GlMesh {
public:
    GlMesh() = default;
    GlMesh(GlDevice& device, const GlMeshData& data);
    ~GlMesh();
    GlMesh(GlMesh&& other) noexcept;
    GlMesh& operator=(GlMesh&& other) noexcept;

    static GlMesh Box(GlDevice& device) { return GlMesh(device, GlMeshData::Box()); }
    static GlMesh Sphere(GlDevice& device) { return GlMesh(device, GlMeshData::Sphere()); }
    static GlMesh Cylinder(GlDevice& device) { return GlMesh(device, GlMeshData::Cylinder()); }
    static GlMesh Plane(GlDevice& device) { return GlMesh(device, GlMeshData::Plane()); }
    static GlMesh Quad(GlDevice& device) { return GlMesh(device, GlMeshData::Quad()); }
    static GlMesh Net(GlDevice& device, int columns, int rows) {
        return GlMesh(device, GlMeshData::Net(columns, rows));
    }

    bool Valid() const { return vertexArray != 0; }
    bool Lines() const { return lines; }
    bool TwoSided() const { return twoSided; }
    // Binds the mesh and issues its one draw call.
    void Draw() const;

private:
    unsigned vertexArray = 0;
    unsigned buffers[2] = {0, 0};
    int count = 0;
    bool lines = false;
    bool twoSided = false;
};
