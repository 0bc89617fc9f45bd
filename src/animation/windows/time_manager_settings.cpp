#include "animation/windows/time_manager_settings.h"

#include "scene/data_stream.h"

namespace vorlan {

int32_t ClampPlaybackFps(int32_t fps) {
  if (fps < 2) return kMinPlaybackFps;
  if (fps > 499) return kMaxPlaybackFps;
  return fps;
}

TimeManagerSettings::TimeManagerSettings(int32_t screenWide) {
  placement.valid = screenWide ? 1 : 0;
  if (screenWide) {
    placement.x = 67;
    placement.y = 492;
  }
}

void TimeManagerSettings::WriteSettings(DataStream* stream) const {
  stream->WriteBool(recordPosition);
  stream->WriteBool(recordScale);
  stream->WriteBool(recordDirection);
  stream->WriteBool(recordChildren);
  stream->WriteLong(playMode);
  stream->WriteLong(playbackFps);
  placement.Write(stream);
}

void TimeManagerSettings::ReadSettings(DataStream* stream) {
  TimeManagerSettings read;
  stream->ReadBool(&read.recordPosition);
  stream->ReadBool(&read.recordScale);
  stream->ReadBool(&read.recordDirection);
  stream->ReadBool(&read.recordChildren);
  stream->ReadLong(&read.playMode);
  stream->ReadLong(&read.playbackFps);
  read.placement.Read(stream);
  if (stream->GetError() != FILE_RESULT_OK) return;
  if (read.playMode < PLAY_SIMPLE || read.playMode > PLAY_PING_PONG) read.playMode = PLAY_CYCLIC;
  *this = read;
}

}  // namespace vorlan
