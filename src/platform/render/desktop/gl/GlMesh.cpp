/*
 * Builds simple shapes as vertex and index lists in memory and copies them into GL buffers that
 * one call can draw. The GlMeshData functions need no GL; they also set the flags that later
 * choose lines or triangles and whether back faces are culled. The GlMesh constructor starts the
 * device if needed, uploads the lists and records their layout in a vertex array. A nonzero vertex
 * array name marks a mesh that owns GL objects: drawing and deleting depend on it, and a move sets
 * it to 0 in the source.
 */
#include "platform/render/desktop/gl/GlMesh.h"

#include <glad/gles2.h>

#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <utility>

#include "platform/render/desktop/gl/GlDevice.h"

namespace {

// Appends a quad a-b-c-d (counter-clockwise seen from the side `normal` points to).
void AddQuad(GlMeshData& data, const glm::vec3 (&corner)[4], const glm::vec3& normal) {
    // Indices count from the vertices already there, so quads can follow one another: the second
    // face of a box starts at 4 and adds 4, 5, 6, 4, 6, 7.
    const auto first = static_cast<unsigned>(data.vertices.size());
    const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        data.vertices.push_back({corner[k], normal, uv[k]});
    }
    for (unsigned k : {0u, 1u, 2u, 0u, 2u, 3u}) {
        data.indices.push_back(first + k);
    }
}

}  // namespace

// Faces share no vertices, because a corner needs a different normal on each of its three faces: 6
// faces give 24 vertices and 36 indices.
GlMeshData GlMeshData::Box() {
    GlMeshData data;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = side;
            // Two axes across the face, ordered so that u x v points along the normal.
            glm::vec3 u(0.0f), v(0.0f);
            // The sign of `side` goes into u so that the winding turns round with the normal. For
            // axis 0 and side -1, u is -y and v is +z, and their cross product is -x.
            u[(axis + 1) % 3] = side;
            v[(axis + 2) % 3] = 1.0f;
            const glm::vec3 centre = normal * 0.5f;
            const glm::vec3 corner[4] = {centre - 0.5f * u - 0.5f * v, centre + 0.5f * u - 0.5f * v,
                                         centre + 0.5f * u + 0.5f * v,
                                         centre - 0.5f * u + 0.5f * v};
            AddQuad(data, corner, normal);
        }
    }
    return data;
}

GlMeshData GlMeshData::Sphere(int segments, int rings) {
    GlMeshData data;
    // Fewer than 3 segments or 2 rings would enclose no volume, and 0 would divide by zero below.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
        // The loop includes the last segment, which lies where the first one does but has u = 1
        // instead of 0. Without this second seam column the last strip would run the picture
        // backwards from nearly 1 to 0.
        for (int segment = 0; segment <= segments; ++segment) {
            const float around =
                glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
            // On a sphere around the origin the unit normal is also the direction of the point, so
            // half of it is the position.
            const glm::vec3 n(std::sin(polar) * std::cos(around), std::cos(polar),
                              std::sin(polar) * std::sin(around));
            data.vertices.push_back({n * 0.5f,
                                     n,
                                     {static_cast<float>(segment) / static_cast<float>(segments),
                                      static_cast<float>(ring) / static_cast<float>(rings)}});
        }
    }
    // Vertices in one ring, seam included: 49 for 48 segments, so vertex c lies 49 after a.
    const auto stride = static_cast<unsigned>(segments + 1);
    for (unsigned ring = 0; ring < static_cast<unsigned>(rings); ++ring) {
        for (unsigned segment = 0; segment < static_cast<unsigned>(segments); ++segment) {
            // a and b lie on the upper ring, c and d below them. At the top pole a and b coincide
            // and at the bottom pole c and d do, so one triangle of each pair there has
            // practically no area and draws nothing.
            const unsigned a = ring * stride + segment, b = a + 1, c = a + stride, d = c + 1;
            // From the top pole down, with the angle running from +x towards +z.
            data.indices.insert(data.indices.end(), {a, b, c, b, d, c});
        }
    }
    return data;
}

GlMeshData GlMeshData::Cylinder(int segments) {
    GlMeshData data;
    segments = std::max(segments, 3);
    const auto angle = [&](int segment) {
        return glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
    };
    for (int segment = 0; segment <= segments; ++segment) {
        const glm::vec3 n(std::cos(angle(segment)), 0.0f, std::sin(angle(segment)));
        const float u = static_cast<float>(segment) / static_cast<float>(segments);
        // Top and bottom vertices alternate, so segment s has its top at 2s and its bottom at 2s +
        // 1; the index loop below relies on this.
        data.vertices.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 0.0f}});
        data.vertices.push_back({n * 0.5f - glm::vec3(0, 0.5f, 0), n, {u, 1.0f}});
    }
    for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
        const unsigned top = 2 * s, bottom = top + 1, nextTop = top + 2, nextBottom = top + 3;
        data.indices.insert(data.indices.end(),
                            {top, nextTop, bottom, nextTop, nextBottom, bottom});
    }
    // The caps get vertices of their own, since their normals point along y while those of the
    // side are horizontal. Each cap is a fan: a centre vertex, then segments + 1 rim vertices.
    for (float side : {1.0f, -1.0f}) {
        const glm::vec3 normal(0.0f, side, 0.0f);
        const auto centre = static_cast<unsigned>(data.vertices.size());
        data.vertices.push_back({normal * 0.5f, normal, {0.5f, 0.5f}});
        for (int segment = 0; segment <= segments; ++segment) {
            const float c = std::cos(angle(segment)), s = std::sin(angle(segment));
            data.vertices.push_back({glm::vec3(c * 0.5f, side * 0.5f, s * 0.5f),
                                     normal,
                                     {0.5f + c * 0.5f, 0.5f + s * 0.5f}});
        }
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            // The rim starts right after the centre. The repeated last rim vertex lets b run to
            // centre + segments + 1 without wrapping round.
            const unsigned a = centre + 1 + s, b = a + 1;
            // The angle runs from +x towards +z: seen from above that turns clockwise.
            if (side > 0) {
                data.indices.insert(data.indices.end(), {centre, b, a});
            } else {
                data.indices.insert(data.indices.end(), {centre, a, b});
            }
        }
    }
    return data;
}

GlMeshData GlMeshData::Plane() {
    GlMeshData data;
    data.twoSided = true;
    const glm::vec3 corner[4] = {
        {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    // With AddQuad()'s texture coordinates, u grows along +z and v falls along +x: the corner
    // (0.5, 0, -0.5) has (0, 0).
    AddQuad(data, corner, {0, 1, 0});
    return data;
}

GlMeshData GlMeshData::Quad() {
    GlMeshData data;
    data.twoSided = true;
    // Seen from -z (from the camera), x runs right and y up.
    const glm::vec3 corner[4] = {
        {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    AddQuad(data, corner, {0, 0, -1});
    // The corners here run up the left side first, so AddQuad()'s coordinates would turn the
    // picture: the top-left corner, vertex 1, would get (1, 1) instead of (0, 0).
    const glm::vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        data.vertices[static_cast<std::size_t>(k)].uv = uv[k];
    }
    return data;
}

GlMeshData GlMeshData::Net(int columns, int rows) {
    GlMeshData data;
    data.lines = true;
    data.twoSided = true;
    // At least one cell each way, which also keeps the divisions below from dividing by zero;
    // Net(0, 0) gives the outline of the square.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const auto add = [&](glm::vec2 a, glm::vec2 b) {
        // Each line has two vertices of its own, and the index is taken before the push so that it
        // names the vertex about to be added. Here y runs down from the top edge, like the texture
        // coordinate.
        for (glm::vec2 p : {a, b}) {
            data.indices.push_back(static_cast<unsigned>(data.vertices.size()));
            data.vertices.push_back({{p.x - 0.5f, 0.5f - p.y, 0.0f}, {0, 0, -1}, p});
        }
    };
    // One line more than there are cells, to close the far edge: 20 columns and 10 rows give 21 +
    // 11 = 32 lines and 64 vertices.
    for (int c = 0; c <= columns; ++c) {
        const float x = static_cast<float>(c) / static_cast<float>(columns);
        add({x, 0}, {x, 1});
    }
    for (int r = 0; r <= rows; ++r) {
        const float y = static_cast<float>(r) / static_cast<float>(rows);
        add({0, y}, {1, y});
    }
    return data;
}

GlMesh::GlMesh(GlDevice& device, const GlMeshData& data)
    : count(static_cast<int>(data.indices.size())), lines(data.lines), twoSided(data.twoSided) {
    // `count` is already set at this point, but the vertex array stays 0, so Valid() is false and
    // Draw() does nothing.
    if (data.vertices.empty() || !device.Start()) {
        return;
    }
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(2, buffers);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(GlVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array must be bound here, since it records the element buffer; Draw() then needs
    // to bind nothing else.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
    // Locations 0, 1 and 2 must match the layout numbers in the vertex shader. Each offset counts
    // from the start of the array buffer bound now, which the attribute keeps.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, uv)));
    // Unbound so that a later element buffer binding cannot change this mesh.
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    // When the context is lost, the names are dropped without a delete, because the same numbers
    // could belong to other objects in the context that is current now.
    if (vertexArray != 0 && !GlNamesLost::Now()) {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(2, buffers);
    }
}

// The source keeps its count and flags, but with zeroed names it draws and deletes nothing.
GlMesh::GlMesh(GlMesh&& other) noexcept
    : vertexArray(std::exchange(other.vertexArray, 0)),
      buffers{std::exchange(other.buffers[0], 0), std::exchange(other.buffers[1], 0)},
      count(other.count),
      lines(other.lines),
      twoSided(other.twoSided) {}

GlMesh& GlMesh::operator=(GlMesh&& other) noexcept {
    if (this != &other) {
        // The mesh's own objects go first, or their names would be overwritten and never deleted.
        // The self-assignment test keeps a mesh from deleting what it is about to take.
        if (vertexArray != 0 && !GlNamesLost::Now()) {
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteBuffers(2, buffers);
        }
        vertexArray = std::exchange(other.vertexArray, 0);
        buffers[0] = std::exchange(other.buffers[0], 0);
        buffers[1] = std::exchange(other.buffers[1], 0);
        count = other.count;
        lines = other.lines;
        twoSided = other.twoSided;
    }
    return *this;
}

void GlMesh::Draw() const {
    if (vertexArray == 0) {
        return;
    }
    glBindVertexArray(vertexArray);
    // The null pointer is byte offset 0 in the element buffer that the vertex array recorded.
    glDrawElements(lines ? GL_LINES : GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
