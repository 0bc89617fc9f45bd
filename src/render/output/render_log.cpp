/*
 * Turns the settings and outcome of a render job into a block of text at the end of a log file.
 * FillLogRecord copies the job's settings into its record and stamps the start through
 * StartLogRecord; the result is put into the record after that, because stamping resets it.
 * WriteRenderLog then writes heading, settings, missing textures and ending in that order, each
 * line going through WriteLogLine. End date and elapsed time are taken during writing, so the log
 * has to be written as soon as the render ends. One mutex covers the whole block.
 */
#include "render/output/render_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/local_time.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "render/output/frame_file_name.h"
#include "render/render_job.h"
#include "render/render_log_record.h"
#include "render/render_params.h"
#include "render/render_progress.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr char kLogName[] = "RENDERLOG.TXT";
// The one renderMode logged as "Raytracing"; every other value is logged as "Preview".
constexpr int32_t kRaytracer = 3;

// The picture job and the Browser's preview job may finish at the same time.
std::mutex logMutex;

const char* OnOff(int32_t value) { return value ? "On" : "Off"; }

// "month/day/year at hour:minute:second"
void FormatDate(const int32_t* t, const char* lead, char* out, size_t size) {
  // The array runs from year down to second, so indexes 1, 2, 0 put the month first. The 2 in %02d
  // is a minimum width: month 3 becomes 03, while a four-digit year is printed in full.
  std::snprintf(out, size, "%s %02d/%02d/%02d at %02d:%02d:%02d", lead, t[1], t[2], t[0], t[3],
                t[4], t[5]);
}

void WriteLine(int32_t file, const char* lead, const char* value) {
  char line[kMaxPath + 64];
  std::snprintf(line, sizeof line, "%s%s", lead, value);
  WriteLogLine(file, line);
}

void WriteAntialiasing(int32_t file, const RenderLogRecord& r) {
  // The "1.0" settings 4 to 6 name the same modes as the "1.5" ones.
  static const char* const kModes[3] = {"Edge", "Edge+Colour", "Always"};
  if (r.antialiasing <= 0) {
    WriteLine(file, "Antialiasing: ", "Off");
    return;
  }
  char text[64];
  // Taking 1 off and the remainder by 3 folds both groups onto the table: 2 and 5 both give index
  // 1, "Edge+Colour". Values above 6 count as 6, which gives "Always". Zero and below have
  // returned already, so the index can't be negative.
  std::snprintf(text, sizeof text, "%dx%d %s", r.oversampling, r.oversampling,
                kModes[(std::min(r.antialiasing, 6) - 1) % 3]);
  WriteLine(file, "Antialiasing: ", text);
}

void WriteSettings(int32_t file, const RenderLogRecord& r, Document* document) {
  static const char* const kBlur[5] = {"Off", "5x", "9x", "16x", "25x"};
  static const char* const kOutput[3] = {"Off", "Single frames", "Film"};
  char text[kMaxPath];
  FormatDate(r.startTime, "Renderjob started on", text, sizeof text);
  WriteLogLine(file, text);
  // Without a document both parts are empty strings, so the line is still written.
  JoinPath(text, document ? document->GetDirectory() : "", document ? document->GetName() : "");
  WriteLine(file, "File: ", text);
  char version[kMaxRealText];
  // The version is kept as a whole number of thousandths, so 5150 is printed as 5.150 with its
  // three decimals.
  FormatReal(float(ProgramVersion) * 0.001f, version, 0, 3, false);
  WriteLine(file, "VLX Version: V5 QM ", version);
  std::snprintf(text, sizeof text, "Frames: %d", r.frameCount);
  WriteLogLine(file, text);
  std::snprintf(text, sizeof text, "CPUs: %dx", GetProcessorCount());
  WriteLogLine(file, text);
  WriteLine(file, "Rendermode: ", r.raytraced ? "Raytracing" : "Preview");
  std::snprintf(text, sizeof text, "Resolution: %dx%d", r.width, r.height);
  WriteLogLine(file, text);
  WriteAntialiasing(file, r);
  WriteLine(file, "Field rendering: ", OnOff(r.fields));
  // The clamp keeps an out-of-range setting inside the five entries: 7 is logged as "25x" and -1
  // as "Off".
  WriteLine(file, "Motion Blur: ", kBlur[std::clamp(r.sceneMotionBlur, 0, 4)]);
  WriteLine(file, "Reflections: ", OnOff(r.reflections));
  WriteLine(file, "Transparency: ", OnOff(r.transparency));
  WriteLine(file, "Shadows: ", OnOff(r.shadows));
  WriteLine(file, "Volume effects: ", OnOff(r.volumeEffects));
  WriteLine(file, "Alpha channel: ", OnOff(r.alphaChannel));
  WriteLine(file, "Depth channel: ", OnOff(r.depthChannel));
  WriteLine(file, "Output format: ", kOutput[std::clamp(r.outputKind, 0, 2)]);
}

void WriteMissingTextures(int32_t file, const RenderLogRecord& r) {
  // With an empty list the heading and the causes are left out too.
  if (!r.missingTextures.GetFirst()) return;
  WriteLogLine(file, "");
  WriteLogLine(file, "--TEXTURES COULD NOT BE LOADED--");
  for (const MissingTextureEntry* e = r.missingTextures.GetFirst(); e; e = e->next) {
    char line[sizeof e->textureName + sizeof e->materialName + 8];
    std::snprintf(line, sizeof line, "%s (%s)", e->textureName, e->materialName);
    WriteLogLine(file, line);
  }
  WriteLogLine(file,
               "Possible causes: not enough memory; textures could not be located; textures are "
               "of wrong type");
  WriteLogLine(file, "");
}

void WriteEnd(int32_t file, const RenderLogRecord& r, const int32_t* endTime) {
  char text[128];
  if (r.result == RENDER_FINISHED) {
    char elapsed[16];
    // Measured from the start tick up to this call, so time spent between the end of the render
    // and the log counts as render time.
    RenderProgress::FormatElapsed(RenderProgress::Now() - r.startTick, elapsed);
    WriteLine(file, "Rendertime: ", elapsed);
    FormatDate(endTime, "Renderjob finished on", text, sizeof text);
    WriteLogLine(file, text);
    return;
  }
  if (r.result == RENDER_STOPPED) {
    FormatDate(endTime, "Renderjob stopped by user on", text, sizeof text);
    WriteLogLine(file, text);
    return;
  }
  FormatDate(endTime, "Renderjob failed on", text, sizeof text);
  WriteLogLine(file, text);
  // Both stay null for a failure that has no text below, such as RENDER_TEXTURE_ERROR; the block
  // then ends with the "failed on" line.
  const char* cause = nullptr;
  const char* causes = nullptr;
  if (r.result == RENDER_NO_MEMORY) {
    cause = "--NOT ENOUGH MEMORY--";
    causes = "Possible causes: scene too big; too many textures; too many shadow maps; too many "
             "postprocessing effects; too high resolution";
  } else if (r.result == RENDER_MULTIPROCESSING_FAILED) {
    cause = "--MULTIPROCESSING FAILED--";
    causes = "Possible causes: not enough memory; incorrect installation of multiprocessing "
             "software";
  } else if (r.result == RENDER_SAVE_FAILED) {
    cause = "--IMAGE COULD NOT BE SAVED--";
    causes = "Possible causes: not enough memory; wrong output path; storage medium is full; "
             "wrong movie drivers installed";
  }
  if (!cause) return;
  WriteLogLine(file, cause);
  WriteLogLine(file, causes);
}

}  // namespace

// Touches these three fields and no others: settings and missing textures already in the record
// stay. A result set before this call is lost.
void StartLogRecord(RenderLogRecord* record) {
  record->result = RENDER_FINISHED;
  GetLocalDateTime(record->startTime);
  record->startTick = RenderProgress::Now();
}

void WriteLogLine(int32_t file, const char* text) {
  FileWrite(file, text, int32_t(std::strlen(text)));
  FileWrite(file, "\r\n", 2);
}

int32_t WriteRenderLog(RenderLogRecord* record, Document* document) {
  // Held until return, so that two blocks can't mix their lines and two jobs can't both take
  // themselves for the first one in a new file.
  std::lock_guard<std::mutex> lock(logMutex);
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), kLogName);
  // Has to be asked before the open, which creates a file that isn't there yet; afterwards the
  // first block could not be told from later ones.
  const bool exists = FileExists(path) != 0;
  const FileHandle file = FileOpen(path, FILE_UPDATE, 0);
  if (!file) return 0;
  // Moves to the end of the file so that earlier blocks are kept. If that fails, nothing is
  // written rather than overwriting them.
  if (FileSeek(file, 0, 1) < 0) {
    FileClose(file);
    return 0;
  }
  if (exists) {
    WriteLogLine(file, "");
    WriteLogLine(file, "-----------------------------");
  } else {
    WriteLogLine(file, "*** Vorlan PROTOCOL FILE ***");
  }
  WriteLogLine(file, "");
  WriteSettings(file, *record, document);
  int32_t endTime[6];
  GetLocalDateTime(endTime);
  WriteMissingTextures(file, *record);
  WriteEnd(file, *record, endTime);
  FileClose(file);
  return 1;
}

void RenderJob::FillLogRecord() {
  RenderLogRecord& r = logRecord;
  StartLogRecord(&r);
  r.width = settings.width;
  r.height = settings.height;
  r.raytraced = settings.renderMode == kRaytracer ? 1 : 0;
  r.fields = settings.fieldRendering > 0 ? 1 : 0;
  r.sceneMotionBlur = settings.sceneMotionBlur;
  r.frameCount = 1;
  // An empty path is tested first, so a movie format without a path still counts as no output.
  r.outputKind = !settings.picturePath[0]        ? LOG_OUTPUT_OFF
                 : IsMovieFormat(settings.format) ? LOG_OUTPUT_MOVIE
                                                  : LOG_OUTPUT_PICTURES;
  // Options that apply to raytracing alone are logged as off for a preview, even when they are
  // switched on in the settings. Field rendering and motion blur are copied whatever the mode.
  const bool traced = r.raytraced != 0;
  const bool output = r.outputKind != LOG_OUTPUT_OFF;
  r.antialiasing = traced ? std::clamp(settings.antialiasing, 0, 6) : 0;
  r.oversampling = traced ? OversamplingFactor(settings.oversampling) : 0;
  r.reflections = traced && settings.reflection > 0 ? 1 : 0;
  r.transparency = traced && settings.transparency > 0 ? 1 : 0;
  r.shadows = traced && settings.shadow > 0 ? 1 : 0;
  r.volumeEffects = traced && settings.volumetricLighting ? 1 : 0;
  // Channels also need an output file: alpha switched on in a raytraced job with an empty path is
  // logged as "Off".
  r.alphaChannel = traced && output && settings.alphaChannel > 0 ? 1 : 0;
  r.depthChannel = traced && output && settings.depthChannel > 0 ? 1 : 0;
}

}  // namespace vorlan
