#shader Unlit/SplatMap
#queue Geometry
// A brush stamp for Graphics::Blit: reads the previous splat map as _MainTex and
// adds the brush, tinted by _Color, centred on _Coordinate (uv) and turned by
// _Rotation (radians). The brush covers 1 / _SizeDivisor of the map.
#property _MainTex Texture black
#property _SplatTex Texture white
#property _Color Color 1 0 0 1
#property _SizeDivisor Float 10
#property _Rotation Float 0
#property _Coordinate Vector 0.5 0.5 0 0

#vertex
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = brew_ObjectToClip(a_Position);
}

#fragment
uniform sampler2D _MainTex;
uniform sampler2D _SplatTex;
uniform vec4 _Color;
uniform float _SizeDivisor;
uniform float _Rotation;
uniform vec4 _Coordinate;
in vec2 v_UV;
void main() {
    vec4 previous = texture(_MainTex, v_UV);
    vec2 d = (v_UV - _Coordinate.xy) * max(_SizeDivisor, 1e-4);
    float c = cos(_Rotation), s = sin(_Rotation);
    vec2 b = vec2(c * d.x - s * d.y, s * d.x + c * d.y) + 0.5;
    float inside = step(0.0, b.x) * step(b.x, 1.0) * step(0.0, b.y) * step(b.y, 1.0);
    vec4 brush = texture(_SplatTex, b);
    float strength = brush.a * brush.r * inside * _Color.a;
    o_Color = clamp(previous + vec4(_Color.rgb, 1.0) * strength, 0.0, 1.0);
}
