/*
 * Slides and fades a counter between a shown and a hidden position, both worked out once from
 * where it first stands. SetValue is the way in: a non-zero combo shows the object, zero hides it,
 * and a new record flashes the badge as well. The tween callbacks hold Refs and test them, so a
 * tween that outlives its target paints nothing.
 */
#include "single/combo_displayer.h"

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Ease;
using engine::Ref;
using engine::Tween::Key;

ComboDisplayer::ComboDisplayer() : mainColor(JankenColors::white), mainColorHide(JankenColors::clearWhite) {}

// Moves each reference that is set to the object `map` returns for it and fetches the same
// component there; empty references stay empty.
void ComboDisplayer::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  auto text = [&](Ref<engine::Text>& r) {
    if (r) r = map(r->gameObject())->GetComponent<engine::Text>();
  };
  text(value);
  text(label);
  text(newRecordText);
  if (newRecordIndicator) newRecordIndicator = map(newRecordIndicator->gameObject())->GetComponent<engine::Image>();
}

void ComboDisplayer::Awake() {
  // References that are already set win over the lookup by name. The badge comes first because its
  // text is searched for beneath it.
  if (!newRecordIndicator)
    if (auto* t = transform()->Find("NewRecord")) newRecordIndicator = t->gameObject()->GetComponent<engine::Image>();
  if (!newRecordText && newRecordIndicator)
    if (auto* t = newRecordIndicator->transform()->Find("Text")) newRecordText = t->gameObject()->GetComponent<engine::Text>();
  ReadVectors();
}

engine::Vec2 ComboDisplayer::Position() const {
  if (auto* r = GetComponent<engine::RectTransform>()) return r->anchoredPosition();
  return transform()->localPosition.xy();
}

void ComboDisplayer::SetPosition(engine::Vec2 p) {
  if (auto* r = GetComponent<engine::RectTransform>()) r->SetAnchoredPosition(p);
  else transform()->localPosition = {p.x, p.y, transform()->localPosition.z};
}

// Reads the place only once: a later reading could catch the counter hidden or in mid-slide and
// shift both ends. Standing at x = 100 with distance 20, it hides at x = 80.
void ComboDisplayer::ReadVectors() {
  if (readyVectors) return;
  readyVectors = true;
  showVector = Position();
  hideVector = showVector - engine::Vec2{distance, 0};
}

// Zero leaves the text alone, so the old number fades out instead of a 0.
void ComboDisplayer::SetValue(int combo, bool newRecord) {
  if (combo != 0) {
    if (value) value->text = std::to_string(combo);
    Show();
  } else {
    Hide();
  }
  if (newRecord) BlinkRecord();
}

// A counter already on only gets its new number; the slide is not replayed for each won turn.
void ComboDisplayer::Show() {
  if (gameObject()->activeSelf()) return;
  gameObject()->SetActive(true);
  ReadVectors();
  Ref<ComboDisplayer> self(this);
  engine::Tween::Vector2(this, Key("Show{0}", GetInstanceID()), hideVector, showVector, 0.5f, Ease::OutQuad,
                         [self](engine::Vec2 p) { if (self) self->SetPosition(p); });
  if (value) {
    Ref<engine::Text> v = value;
    engine::Tween::Colour(v.get(), Key("FadeIn{0}", v->GetInstanceID()), mainColorHide, mainColor, 0.5f, Ease::OutQuad,
                          [v](Color c) { if (v) v->color = c; });
  }
  if (label) {
    Ref<engine::Text> l = label;
    engine::Tween::Colour(l.get(), Key("FadeIn{0}", l->GetInstanceID()), labelColorHide, labelColor, 0.5f, Ease::OutQuad,
                          [l](Color c) { if (l) l->color = c; });
  }
}

void ComboDisplayer::Hide() {
  if (!gameObject()->activeSelf()) return;
  Ref<ComboDisplayer> self(this);
  // The object stays active until the slide completes; the fades below also take 0.5 s, so they
  // can be seen to the end.
  engine::Tween::Vector2(this, Key("Hide{0}", GetInstanceID()), Position(), hideVector, 0.5f, Ease::OutQuad,
                         [self](engine::Vec2 p) { if (self) self->SetPosition(p); })
      .OnComplete([self] { if (self) self->gameObject()->SetActive(false); });
  // The fades are keyed apart from the showing ones so a quick Show/Hide pair cannot leave a
  // shown counter transparent: the later key wins on each text.
  if (value) {
    Ref<engine::Text> v = value;
    engine::Tween::Colour(v.get(), Key("FadeOut{0}", v->GetInstanceID()), v->color, mainColorHide, 0.5f, Ease::OutQuad,
                          [v](Color c) { if (v) v->color = c; });
  }
  if (label) {
    Ref<engine::Text> l = label;
    engine::Tween::Colour(l.get(), Key("FadeOut{0}", l->GetInstanceID()), l->color, labelColorHide, 0.5f, Ease::OutQuad,
                          [l](Color c) { if (l) l->color = c; });
  }
}

// Flashes the badge and its text twice: in, out, in, out, each leg started when the one before it
// ends. At 0.6 s a leg this lasts 2.4 s and leaves both transparent.
void ComboDisplayer::BlinkRecord() {
  if (!newRecordIndicator) return;
  Ref<engine::Image> b = newRecordIndicator;
  Ref<engine::Text> t = newRecordText;
  auto paint = [b, t](Color c) {
    if (b) b->color = c;
    if (t) t->color = c;
  };
  Color clear{1, 1, 1, 0}, full = mainColor;
  float d = showNewRecordTime;
  engine::Object* owner = b.get();
  std::string key = Key("FadeInMove{0}", b->GetInstanceID());
  engine::Tween::Colour(owner, key, clear, full, d, Ease::OutQuad, paint).Then([=] {
    return engine::Tween::Colour(owner, key, full, clear, d, Ease::OutQuad, paint).Then([=] {
      return engine::Tween::Colour(owner, key, clear, full, d, Ease::OutQuad, paint).Then([=] {
        return engine::Tween::Colour(owner, key, full, clear, d, Ease::OutQuad, paint);
      });
    });
  });
}
