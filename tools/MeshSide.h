#pragma once
// The two halves of a plane cut: Positive is the side the plane's normal points to.
enum class MeshSide { Positive = 0, Negative = 1 };
