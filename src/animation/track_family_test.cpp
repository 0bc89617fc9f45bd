/*
 * Checks how the keys of the animation track types are stored, copied, evaluated and linked to
 * materials. Some tests pass a key's record through in-memory streams and compare bytes; others
 * place keys on a sequence at given frames and evaluate at a time. The expected numbers rest on 25
 * frames a second, so half a second is frame 12.5. Keys taken straight from AllocKey are deleted
 * by the test that made them, while keys placed on a sequence are not.
 */
#include "animation/track_family.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/key_chunk_test_support.h"
#include "animation/key_records_test_support.h"
#include "scene/material.h"
#include "scene/remap_table.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace track_family_test {

using testing::Bytes;
using testing::Frames;
using testing::Seconds;

class TrackFamilyTest : public testing::AnimationTypesTest {
 protected:
  // Gives the whole chunk: an 8-byte header, the key's time and then its record.
  Bytes KeyChunk(Key* key) {
    testing::KeyChunkHandler handler(key);
    return testing::WrittenBytes([&](DataStream* s) { handler.Write(s); });
  }
  // Gives only what Key::Write puts out, without header or time, so keys at different times can be
  // compared by their records.
  Bytes Record(Key* key) {
    return testing::WrittenBytes([&](DataStream* s) { key->Write(s, nullptr); });
  }
  // The chunk list bytes read into the key; the stream's error.
  FileResult ReadKeyChunk(Key* key, Bytes bytes, int32_t* answer) {
    // The bytes came in by value, so the end chunk is added to a private copy and the caller's
    // chunk stays usable for the next case.
    testing::PutEndChunk(bytes);
    testing::KeyChunkHandler handler(key);
    const FileResult result = testing::ReadFromBytes(bytes, [&](DataStream* s) { handler.Read(s); });
    *answer = handler.answer;
    return result;
  }
};

TEST_F(TrackFamilyTest, DefaultExplosionKeyIsStoredAsItsChunk) {
  Key* key = AllocKey(AddTrack(TRACK_EXPLOSION));
  // Bytes 4 to 7 are the big-endian payload size, 0x18 = 24: two reals for the time (0 and 1),
  // then the four record reals 100, about 1.745, 0 and 1. Any change to a default or to the order
  // of the fields shows up here.
  const Bytes expected = {0x00, 0x00, 0x15, 0x27, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00,
                          0x3F, 0x80, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00, 0x3F, 0xDF, 0x66, 0xF3,
                          0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(KeyChunk(key), expected);
  key->Delete(1);
}

// Every key type: its chunk reads back into a fresh key byte for byte; a chunk of
// level -1 leaves the fresh key's defaults and still answers 1; a copy holds the
// record; cut chunks end with the stream's error.
TEST_F(TrackFamilyTest, EveryKeyTypeKeepsItsRecordThroughItsChunk) {
  for (int32_t type : testing::kAnimationTrackTypes) {
    Track* track = AddTrack(type);
    Key* key = AllocKey(track);
    Key* fresh = AllocKey(track);
    ASSERT_TRUE(key && fresh) << type;
    const Bytes defaults = Record(fresh);
    ASSERT_EQ(testing::FillDistinct(key, 3), 1) << type;
    key->SetTime(Seconds(1.5));
    const Bytes chunk = KeyChunk(key);
    // Without a record that differs from the defaults, the read-back below would pass even if Read
    // did nothing.
    ASSERT_NE(Record(key), defaults) << type;
    EXPECT_EQ(chunk[0], uint8_t(key->GetVersion())) << type;

    int32_t answer = 0;
    Key* back = AllocKey(track);
    EXPECT_EQ(ReadKeyChunk(back, chunk, &answer), FILE_RESULT_OK) << type;
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(KeyChunk(back), chunk) << type;

    Bytes negative = chunk;
    // The first byte holds the level, and 0xFF reads as -1 there. Read then has to skip the record
    // yet answer 1.
    negative[0] = 0xFF;
    Key* untouched = AllocKey(track);
    EXPECT_EQ(ReadKeyChunk(untouched, negative, &answer), FILE_RESULT_OK) << type;
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Record(untouched), defaults) << type;

    Key* copy = AllocKey(track);
    key->CopyData(copy, nullptr);
    // Compares records rather than chunks, because RecordKey::CopyData hands over the data and not
    // the time set above.
    EXPECT_EQ(Record(copy), Record(key)) << type;

    // A cut at 9 leaves the header and one byte of the time; the other cut loses just the last
    // byte of the record. Both read the bytes directly, since ReadKeyChunk would append an end
    // chunk whose bytes could fill the gap.
    for (size_t cut : {size_t(9), chunk.size() - 1}) {
      Bytes shortChunk(chunk.begin(), chunk.begin() + cut);
      Key* partial = AllocKey(track);
      EXPECT_NE(testing::ReadFromBytes(shortChunk,
                                       [&](DataStream* s) { testing::KeyChunkHandler(partial).Read(s); }),
                FILE_RESULT_OK)
          << type << " cut at " << cut;
      partial->Delete(1);
    }
    // The record claims more than its chunk holds.
    Bytes lying = chunk;
    // Lowers the last byte of the size. For the explosion key 24 becomes 8, which covers the time
    // alone, so its record read has to run into the chunk's end although more bytes follow in the
    // stream.
    lying[7] = 8;
    testing::PutLong(lying, 0x12345678);
    Key* overread = AllocKey(track);
    EXPECT_NE(ReadKeyChunk(overread, lying, &answer), FILE_RESULT_OK) << type;
    for (Key* k : {key, fresh, back, untouched, copy, overread}) k->Delete(1);
  }
}

TEST_F(TrackFamilyTest, StringsAnnouncingMoreThanTheFileHoldsStopTheStream) {
  struct Case {
    int32_t type;
    size_t skip;  // bytes before the first string
  } cases[] = {{TRACK_MORPH, 0}, {TRACK_FORMULA, 8}, {TRACK_PLUGIN, 0}, {TRACK_BOOLE, 0}};
  for (const Case& c : cases) {
    Bytes bytes(c.skip, 0);
    // The length word announces 32767 characters and only three follow. Read still answers 1, so
    // the failure has to be taken from the stream's result and not from the key's answer.
    testing::PutWord(bytes, 0x7FFF);
    testing::PutBytes(bytes, {'a', 'b', 'c'});
    Key* key = AllocKey(AddTrack(c.type));
    const FileResult result =
        testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(key->Read(s, 0, nullptr), 1); });
    EXPECT_NE(result, FILE_RESULT_OK) << c.type;
    key->Delete(1);
  }
}

TEST_F(TrackFamilyTest, NewKeysHoldTheirRecordDefaults) {
  auto* formula = static_cast<FormulaKey*>(AllocKey(AddTrack(TRACK_FORMULA)));
  EXPECT_STREQ(formula->data.formula_x, "x + Sin(t)*50.0");
  EXPECT_STREQ(formula->data.formula_y, "y");
  EXPECT_STREQ(formula->data.formula_z, "z + Cos(t)*50.0");
  EXPECT_EQ(formula->data.source, 0);
  auto* boole = static_cast<BooleKey*>(AllocKey(AddTrack(TRACK_BOOLE)));
  EXPECT_EQ(boole->data.mode, 1);
  EXPECT_STREQ(boole->data.object_a, "");
  auto* pulsate = static_cast<PulsateKey*>(AllocKey(AddTrack(TRACK_PULSATE)));
  EXPECT_EQ(pulsate->data.scal_amp.y, 2.0f);
  auto* spline = static_cast<SplineKey*>(AllocKey(AddTrack(TRACK_SPLINE)));
  EXPECT_STREQ(spline->data.name, "");
  // The list type is spelled out because the four pointers have different classes and a plain
  // braced list could not deduce one.
  for (Key* key : std::initializer_list<Key*>{formula, boole, pulsate, spline}) key->Delete(1);
}

// The evaluation kinds at a local time, one sequence each.
TEST_F(TrackFamilyTest, EvaluationKindsGiveTheirValues) {
  float out[64] = {};
  Track* explosion = AddTrack(TRACK_EXPLOSION);
  Sequence* burst = AddSequence(explosion, 0, 100);
  AddKeyOf<ExplosionKey>(explosion, burst, 25, [](ExplosionKey*) {});
  AddKeyOf<ExplosionKey>(explosion, burst, 75, [](ExplosionKey*) {});
  // Two seconds is frame 50, half of the 0 to 100 sequence; the fraction is taken from the
  // sequence's range, not from the keys.
  EXPECT_EQ(explosion->EvaluateSequence(burst, Seconds(2), out), 1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);

  Track* morph = AddTrack(TRACK_MORPH);
  Sequence* shapes = AddSequence(morph, 0, 50);
  AddKeyOf<MorphKey>(morph, shapes, 0, [](MorphKey*) {});
  AddKeyOf<MorphKey>(morph, shapes, 50, [](MorphKey*) {});
  Time threeHalves;
  threeHalves.Set(3, 2);
  // The time is set as 3/2 to show that numerator and denominator arrive as a pair and are not
  // divided into 1.5.
  EXPECT_EQ(morph->EvaluateSequence(shapes, threeHalves, out), 1);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 2.0f);

  Track* taper = AddTrack(TRACK_TAPER);
  Sequence* narrowing = AddSequence(taper, 0, 25);
  AddKeyOf<TaperKey>(taper, narrowing, 0, [](TaperKey* k) { k->data = {0.2f, 0.4f}; });
  AddKeyOf<TaperKey>(taper, narrowing, 25, [](TaperKey* k) { k->data = {0.6f, 0.8f}; });
  // Frame 12.5 lies midway between the keys, so 0.2 and 0.6 blend to 0.4, and 0.4 and 0.8 to 0.6.
  EXPECT_EQ(taper->EvaluateSequence(narrowing, Seconds(0.5), out), 1);
  EXPECT_NEAR(out[0], 0.4f, 1e-6f);
  EXPECT_NEAR(out[1], 0.6f, 1e-6f);

  Track* texture = AddTrack(TRACK_TEXTURE);
  Sequence* sliding = AddSequence(texture, 0, 50);
  AddKeyOf<TextureKey>(texture, sliding, 0, [](TextureKey* k) { k->data.off_x = 0.0f; });
  AddKeyOf<TextureKey>(texture, sliding, 50, [](TextureKey* k) { k->data.off_x = 1.0f; });
  EXPECT_EQ(texture->EvaluateSequence(sliding, Seconds(0.5), out), 1);
  // The time in seconds goes right behind the blended values, at the index equal to the first
  // key's value count. A value added to the texture record moves this slot.
  EXPECT_FLOAT_EQ(out[13], 0.5f);
  // Three vectors of three reals fill out[0] to out[8]. Frame 12.5 of 50 is a quarter of the way
  // from 0 to 1.
  EXPECT_FLOAT_EQ(out[9], 0.25f);  // off_x follows position, size and angles

  // A marker: this track answers 1 without writing to out, so the 42 has to survive.
  out[0] = 42.0f;
  Track* boole = AddTrack(TRACK_BOOLE);
  Sequence* cuts = AddSequence(boole, 0, 50);
  AddKeyOf<BooleKey>(boole, cuts, 0, [](BooleKey*) {});
  EXPECT_EQ(boole->EvaluateSequence(cuts, Seconds(1), out), 1);
  EXPECT_EQ(out[0], 42.0f);
}

// A stepped track takes the next key exactly at its time and asks it with the
// fraction of the whole sequence.
TEST_F(TrackFamilyTest, SteppedKeysTakeOverAtTheirTime) {
  Track* spline = AddTrack(TRACK_SPLINE);
  Sequence* sequence = AddSequence(spline, 0, 40);
  Key* keys[3];
  for (int i = 0; i < 3; ++i) keys[i] = AddKeyOf<SplineKey>(spline, sequence, i * 20, [](SplineKey*) {});
  struct Case {
    double frame;
    int key;
  } cases[] = {{-5, 0}, {0, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {60, 2}, {25, 1}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(FindKeyInForce(sequence, Frames(c.frame)), keys[c.key]) << c.frame;
  float out[8];
  // A key is in force at frame 30, so the 0 is that key's own GetValue answer, passed on by
  // EvaluateStepped.
  EXPECT_EQ(spline->EvaluateSequence(sequence, Frames(30), out), 0) << "the keys name no spline";
}

// Frame by frame over a key on every frame, each lookup walks on from the last.
TEST_F(TrackFamilyTest, SteppedKeysFrameByFrameVisitEachKeyAboutOnce) {
  auto visits = [&](int32_t count) {
    Track* spline = AddTrack(TRACK_SPLINE);
    Sequence* sequence = AddSequence(spline, 0, count);
    std::vector<Key*> keys;
    for (int32_t i = 0; i < count; ++i) keys.push_back(AddKeyOf<SplineKey>(spline, sequence, i, [](SplineKey*) {}));
    // Taken after the keys are in place, so that visits made while adding them do not count.
    const int64_t start = KeyLookupVisits();
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(FindKeyInForce(sequence, Frames(i)), keys[size_t(i)]) << i;
    return KeyLookupVisits() - start;
  };
  const int64_t small = visits(500);
  const int64_t large = visits(1000);
  // Restarting from the first key on every frame would visit about 1000 * 1000 / 2 = 500000 keys,
  // far over this limit of 4000.
  EXPECT_LE(large, 4 * 1000) << small << " -> " << large;
  // Twice the keys may cost twice the visits plus a small constant; quadratic growth would show as
  // four times.
  EXPECT_LE(large, 2 * small + 16) << small << " -> " << large;
}

// The texture key's material link: the undo buffer finds its record, a copy and
// the remap table re-point it, and it marks its material used.
TEST_F(TrackFamilyTest, TextureKeysFollowTheirMaterial) {
  Material before, after;
  Track* texture = AddTrack(TRACK_TEXTURE);
  Key* key = AllocKey(texture);
  TextureTagData* data = GetTextureKeyData(key);
  ASSERT_NE(data, nullptr);
  data->material = &before;
  RemapTable table;
  ASSERT_EQ(table.Add(&before, &after), 1);
  Key* copy = AllocKey(texture);
  // The copy has to come before RemapLinks on the source. Afterwards the source would already
  // point to the new material, and the copy would pass without using the table.
  key->CopyData(copy, &table);
  EXPECT_EQ(GetTextureKeyData(copy)->material, &after);
  key->RemapLinks(&table);
  EXPECT_EQ(data->material, &after);
  // Marks through the re-pointed link, so the old material has to stay unused.
  key->MarkUsedMaterials();
  EXPECT_EQ(after.IsUsed(), 1);
  EXPECT_EQ(before.IsUsed(), 0);
  for (Key* k : {key, copy}) k->Delete(1);
}

TEST_F(TrackFamilyTest, PluginTracksAnswerTheirPluginIdAndStoreUnder5227) {
  auto* track = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
  ASSERT_NE(track, nullptr);
  // With 0, 0 as the first two arguments the name gets the prefix "? "; the second call, with 5,
  // drops it.
  track->SetPlugin(0, 0, 9100, "Waves");
  object->InsertTrack(track, 0);
  EXPECT_EQ(track->GetType(), 9100);
  EXPECT_EQ(track->GetBaseType(), TRACK_PLUGIN);
  char name[kTrackNameLength];
  track->GetName(name);
  EXPECT_STREQ(name, "? Waves");
  track->SetPlugin(5, 0, 9100, "Waves");
  track->GetName(name);
  EXPECT_STREQ(name, "Waves");

  Sequence* sequence = AddSequence(track, 0, 50);
  EXPECT_EQ(sequence->GetType(), TRACK_PLUGIN + 100);
  // The sequence and its keys answer the plugin's id as their track type, while their own types
  // stay derived from TRACK_PLUGIN.
  EXPECT_EQ(sequence->GetTrackType(), 9100);
  auto* first = AddKeyOf<PluginKey>(track, sequence, 0, [](PluginKey* k) { k->data.inter_values[0] = 0.0f; });
  AddKeyOf<PluginKey>(track, sequence, 50, [](PluginKey* k) { k->data.inter_values[0] = 10.0f; });
  EXPECT_EQ(first->GetType(), TRACK_PLUGIN + 200);
  EXPECT_EQ(first->GetTrackType(), 9100);
  float out[32] = {};
  EXPECT_EQ(track->EvaluateSequence(sequence, Seconds(0.5), out), 1);
  EXPECT_FLOAT_EQ(out[0], 2.5f);
  EXPECT_FLOAT_EQ(out[20], 0.25f);
  // Compared as a quotient, because half a second can be held by more than one numerator and
  // denominator pair.
  EXPECT_EQ(out[21] / out[22], 0.5f);

  // Track data: the id, then the name.
  Bytes expected;
  testing::PutLong(expected, 9100);
  // The name is stored as a length word and its five characters, with no terminating zero.
  testing::PutWord(expected, 5);
  testing::PutBytes(expected, {'W', 'a', 'v', 'e', 's'});
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { track->WriteData(s); }), expected);
  auto* read = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
  EXPECT_EQ(testing::ReadFromBytes(expected, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, 0), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(read->GetType(), 9100);
  EXPECT_EQ(read->GetPluginStamp().Value(), 0u);  // bound again by the loader
  Track* clone = track->Clone(nullptr, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), 9100);
  EXPECT_EQ(clone->GetFirstSequence()->GetFirstKey()->GetTrackType(), 9100);
  // Neither of these was inserted into the object, so they are deleted here.
  for (Track* t : {static_cast<Track*>(read), clone}) t->Delete(1);
}

}  // namespace track_family_test
}  // namespace
}  // namespace vorlan
