#shader Brew/Flash
#queue Transparent
#blend Additive
#zwrite Off
#ztest LEqual
// Drawn over a mesh a second time: adds _Color scaled by _Fade (0 to 1).
#property _Color Color 1 1 1 1
#property _Fade Float 0

#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }

#fragment
uniform vec4 _Color;
uniform float _Fade;
void main() { o_Color = vec4(_Color.rgb * (_Color.a * max(_Fade, 0.0)), 0.0); }
