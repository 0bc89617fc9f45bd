#pragma once
// The render log "RENDERLOG.TXT" in the program folder: every picture render
// job with "Protocol File" on appends a block saying when and what was
// rendered, with which settings, which textures were missing, how long it took
// and how it ended. Lines end in CR LF whatever the platform.
#include <cstdint>

namespace vorlan {

class Document;
struct RenderLogRecord;

// Result 0, the start time and tick.
void StartLogRecord(RenderLogRecord* record);
// The block for the record; the document's folder and name give the "File"
// line. 1 written, 0 when the file cannot be opened or positioned (the render's
// result stays as it is).
int32_t WriteRenderLog(RenderLogRecord* record, Document* document);
// The text and CR LF; errors of single lines are ignored.
void WriteLogLine(int32_t file, const char* text);

}  // namespace vorlan
