#pragma once

#include <array>

namespace brivane::capture {

// The four corners a box is resized by, in the order the hit test tries them.
enum class ResizeEdge { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array<ResizeEdge, 4> kAllResizeEdges{ResizeEdge::topLeft, ResizeEdge::topRight,
                                                           ResizeEdge::bottomLeft, ResizeEdge::bottomRight};

} // namespace brivane::capture
