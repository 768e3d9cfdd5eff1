#shader Hidden/InternalError
#queue Geometry
// What a material whose shader is missing or broken draws with.

#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }

#fragment
void main() { o_Color = vec4(1.0, 0.0, 1.0, 1.0); }
