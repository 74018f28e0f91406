// How the renderer hands its draw lists to SDL: pictures as exact copies (or, in software, from
// copies made at the size shown), other shapes as batched triangles, groups through a picture of
// their own; and the scratch it keeps between frames so that drawing allocates nothing.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/coverage.h"
#include "engine/render/draw_list.h"

namespace engine {

class Texture;

// Per-frame scratch kept between frames so drawing allocates nothing once warmed up.
struct Scratch {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<Camera*> cameras;
  std::vector<Texture*> missing;
  std::vector<Texture*> tried;
  Coverage coverage;
  // Drawing in software this frame: pictures drawn steadily at one size and tint come from copies
  // made for it (`copiesWait`: made at once, the frame must be whole).
  bool softwareCopies = false, copiesWait = false;
  // The picture groups are drawn into: one, grown to the largest group yet, reused every frame,
  // and let go once no group has needed it for a while.
  SDL_Texture* groupTarget = nullptr;
  int groupTargetW = 0, groupTargetH = 0;
  uint64_t frame = 0, groupTargetFrame = 0;
  int scene = -1;  // the active scene's generation, and the frame it was first drawn in
  uint64_t sceneFrame = 0;
};
Scratch& scratch();

// Per command of a list: drawn this frame or hidden under opaque pictures drawn after it.
using Hidden = std::vector<unsigned char>;

SDL_Color ToSdl(const Color& c);
SDL_Rect ToSdl(const ClipRect& c);
// The game frame (the viewport) as a clip.
ClipRect FrameClip(const Rect& viewport);
bool IsSingleQuad(const DrawCommand& c);

// Draws commands [begin, end) of a list through `map` (list space → output pixels) inside `frame`
// (the game frame): quads as copies, other shapes as triangles batched over runs of one texture
// and one clip; groups go through DrawGroup. `shift` moves the commands' own clips the way `map`
// was moved (a group draws into a picture of its own, whose origin is not the screen's).
void Flush(SDL_Renderer* r, const DrawList& list, const Hidden& hidden, size_t begin, size_t end, const Affine2& map,
           const ClipRect& frame, Vec2 shift = {0, 0});

// Lets go of the picture groups are drawn into (made again when a group needs it).
void ReleaseGroupTarget();

}  // namespace engine
