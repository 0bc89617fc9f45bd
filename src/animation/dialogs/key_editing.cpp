// The record keys' Edit: each type's dialog on the key's own record.
#include "animation/dialogs/key_dialogs.h"
#include "animation/dialogs/object_dialogs.h"
#include "animation/effect_tracks.h"
#include "animation/formula_track.h"
#include "animation/path_tracks.h"
#include "scene/tracks/key.h"

namespace vorlan {

namespace {

// The cast is unchecked: the caller must have matched the key's type to KeyClass first. The
// pointer leads into the key itself, so the dialog edits the record in place.
template <class KeyClass>
auto* RecordOf(Key* key) {
  return &static_cast<KeyClass*>(key)->data;
}

}  // namespace

// Answers 0 without opening anything when the key is null or belongs to no document; otherwise the
// result is that of the dialog.
int32_t EditRecordKey(Key* key, DialogWindow* window) {
  Document* document = key ? key->GetDocument() : nullptr;
  if (!document) return 0;
  // A key's type is its track type plus 200, so subtracting 200 lets the TRACK_ constants serve as
  // case labels.
  switch (key->GetType() - 200) {
    case TRACK_ALIGN_TO_PATH: return RunAlignToPathKeyDialog(document, window, &RecordOf<AlignToPathKey>(key)->angle);
    // The morph record goes through EditObjectName, with the dialog to run passed as a function.
    case TRACK_MORPH: return EditObjectName(key, RecordOf<MorphKey>(key), window, &RunMorphKeyDialog);
    case TRACK_EXPLOSION: return RunExplosionKeyDialog(document, window, RecordOf<ExplosionKey>(key));
    case TRACK_WIND: return RunWindKeyDialog(document, window, RecordOf<WindKey>(key));
    case TRACK_PULSATE: return RunPulsateKeyDialog(document, window, RecordOf<PulsateKey>(key));
    case TRACK_VIBRATE: return RunVibrateKeyDialog(document, window, RecordOf<VibrateKey>(key));
    case TRACK_MELT: return RunMeltKeyDialog(document, window, RecordOf<MeltKey>(key));
    case TRACK_TAPER: return RunTaperKeyDialog(document, window, RecordOf<TaperKey>(key));
    case TRACK_TWIST: return RunTwistKeyDialog(document, window, RecordOf<TwistKey>(key));
    case TRACK_BEND: return RunBendKeyDialog(document, window, RecordOf<BendKey>(key));
    case TRACK_SHATTER: return RunShatterKeyDialog(document, window, RecordOf<ShatterKey>(key));
    case TRACK_FORMULA: return RunFormulaKeyDialog(document, window, RecordOf<FormulaKey>(key));
  }
  // Types with no case, such as TRACK_BOOLE, end here.
  return 0;
}

}  // namespace vorlan
