#shader Hidden/ShadowCaster
#queue Geometry
#cull Off

#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }

#fragment
void main() { o_Color = vec4(1.0); }
