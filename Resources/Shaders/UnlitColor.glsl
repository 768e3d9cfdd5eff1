#shader Unlit/Color
#queue Geometry
#property _Color Color 1 1 1 1

#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }

#fragment
uniform vec4 _Color;
void main() { o_Color = _Color; }
