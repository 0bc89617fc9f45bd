/*
 * Reads and writes JPEG pictures with libjpeg, from and to files or memory blocks, as 24-bit DIBs.
 * JpegDecompress and JpegCompress check their arguments, set up a source or destination and a job,
 * and hand over to RunDecode or RunEncode, which drive the library one row at a time. The library
 * calls back for input, output, messages and progress. Its errors jump back to the setjmp in those
 * two functions, so what needs releasing is kept in the job or by the caller. The services pointer
 * set by InitJpegModule is shared by all calls.
 */
#include "platform/pictures/jpeg_module.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/bitmaps/dib.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/picture_services.h"

namespace vorlan {

namespace {

// Window the sources hand out and buffer the file destination fills.
constexpr int32_t kWindowBytes = 4096;
// Handed to longjmp; RunDecode and RunEncode just test that setjmp returned something other than
// 0.
constexpr int32_t kJumpError = 99;
// Without backing store, what a picture may take beyond its DIB: more gives
// the library's no-backing-store error.
constexpr long kMaxLibraryMemory = 512L << 20;
// Progressive files of many tiny scans take unbounded time; real ones have a few dozen.
constexpr int kMaxScans = 1000;
// 16777216 pixels, for example 4096 x 4096. Above that, arithmetic-coded pictures must pass the
// data check in RunDecode as well.
constexpr int64_t kArithmeticPixelsFromAnyFile = int64_t(16) << 20;

const PictureServices* services = nullptr;

// Falls back to the common services while InitJpegModule has not set any.
const PictureServices* Services() { return services ? services : GetPictureServices(); }

struct ErrorManager {
  // Must stay the first member: the library knows just this part, and ErrorExit casts its address
  // back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Sends the library's text to the debug trace; its default handler would print to stderr.
void OutputMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  DebugTrace("%s\n", text);
}

// The library requires that this does not return. The jump buffer must have been set by a setjmp
// whose function is still running.
void ErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, kJumpError);
}

// The library calls this as its progress monitor while it works, so a file with too many scans is
// stopped in the middle of decoding.
void CheckScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (info->is_decompressor && decompress->input_scan_number > kMaxScans) {
    DebugTrace("JPEG: more than %d scans\n", kMaxScans);
    // Ends in ErrorExit and thus in the jump; the code passed here affects no more than the traced
    // message.
    ERREXIT(info, JERR_NOT_COMPILED);
  }
}

void InitErrors(ErrorManager* errors) {
  // Fills in all the default handlers, so the two replacements have to come after it.
  jpeg_std_error(&errors->pub);
  errors->pub.error_exit = ErrorExit;
  errors->pub.output_message = OutputMessage;
}

// --- Sources -----------------------------------------------------------------

struct Source {
  // Must come first, as the callbacks cast info->src back to Source.
  jpeg_source_mgr pub;
  const PictureServices* s;
  FileHandle file;           // 0 when reading from memory
  const uint8_t* data;
  int64_t size;
  int64_t offset;            // memory: start of the next window
  bool started;              // something was read already
  // Used for files; in memory mode the windows point straight into data.
  JOCTET buffer[kWindowBytes];
};

void InitSource(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  source->started = false;
  source->offset = 0;
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// Short data is completed like a short file: a warning and an end-of-image marker.
boolean InsertEndOfImage(j_decompress_ptr info, Source* source) {
  // Input without a single byte is an error; input that stops later gets a warning and the marker.
  if (!source->started) ERREXIT(info, JERR_INPUT_EMPTY);
  WARNMS(info, JWRN_JPEG_EOF);
  // The same two bytes are handed out again at each further request, so the library finds an end
  // however often it asks.
  source->pub.next_input_byte = kEndOfImage;
  source->pub.bytes_in_buffer = 2;
  return TRUE;
}

boolean FillFromFile(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  // A failed read and the end of the file both arrive here as got <= 0 and are treated alike.
  const int32_t got = source->s->read(source->file, source->buffer, kWindowBytes);
  if (got <= 0) return InsertEndOfImage(info, source);
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = size_t(got);
  source->started = true;
  return TRUE;
}

boolean FillFromMemory(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  const int64_t left = source->size - source->offset;
  if (left <= 0) return InsertEndOfImage(info, source);
  // Data of 10000 bytes goes out in windows of 4096, 4096 and 1808 bytes, without copying.
  const int64_t window = left < kWindowBytes ? left : kWindowBytes;
  source->pub.next_input_byte = source->data + source->offset;
  source->pub.bytes_in_buffer = size_t(window);
  source->offset += window;
  source->started = true;
  return TRUE;
}

// Data not yet taken by the library: what its window holds and what follows.
int64_t BytesLeft(const Source* source, j_decompress_ptr info) {
  const int64_t window = int64_t(info->src->bytes_in_buffer);
  if (!source->file) return source->size - source->offset + window;
  // A 10000-byte file after one read, with 3500 bytes of the window unused, has 10000 - 4096 +
  // 3500 = 9404 left.
  return int64_t(source->s->fileSize(source->file)) - source->s->tell(source->file) + window;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  // Each refill brings at least one byte, at the end of the data the two marker bytes, so the loop
  // ends. To skip 5000 with 1000 in the window, it uses those up, refills, and takes 4000 of the
  // next 4096.
  while (count > long(source->bytes_in_buffer)) {
    count -= long(source->bytes_in_buffer);
    (void)(*source->fill_input_buffer)(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= size_t(count);
}

// The library needs a function here, but JpegDecompress closes the file itself.
void TermSource(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr info, Source* source) {
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = source->file ? FillFromFile : FillFromMemory;
  source->pub.skip_input_data = SkipInput;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  // An empty window makes the library ask for data at its first read.
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  info->src = &source->pub;
}

// --- Destinations ------------------------------------------------------------

struct Destination {
  // Must come first, as the callbacks cast info->dest back to Destination.
  jpeg_destination_mgr pub;
  const PictureServices* s;
  FileHandle file;           // 0 when writing into the block
  uint8_t* block;
  int32_t blockSize;
  int32_t written;           // block: bytes at the end
  JOCTET buffer[kWindowBytes];
};

// In block mode the whole block is the library's buffer, so its empty callback means that the
// block is full.
void InitDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<Destination*>(info->dest);
  if (destination->file) {
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kWindowBytes;
  } else {
    destination->pub.next_output_byte = destination->block;
    destination->pub.free_in_buffer = size_t(destination->blockSize);
  }
}

boolean EmptyToFile(j_compress_ptr info) {
  auto* destination = reinterpret_cast<Destination*>(info->dest);
  // The whole buffer is written whatever free_in_buffer says: the library calls this when the
  // buffer is full and does not keep that count up to date.
  if (destination->s->write(destination->file, destination->buffer, kWindowBytes) !=
      kWindowBytes) {
    ERREXIT(info, JERR_FILE_WRITE);
  }
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kWindowBytes;
  return TRUE;
}

// The block is full and more is to come: the encoding does not fit.
boolean EmptyBlock(j_compress_ptr info) {
  // Does not return; the FALSE after it is there for the signature.
  ERREXIT(info, JERR_BUFFER_SIZE);
  return FALSE;
}

void TermDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<Destination*>(info->dest);
  if (destination->file) {
    // The last, partly filled buffer: with 1096 bytes free, 3000 are still to be written.
    const int32_t rest = kWindowBytes - int32_t(destination->pub.free_in_buffer);
    if (rest > 0 && destination->s->write(destination->file, destination->buffer, rest) != rest) {
      ERREXIT(info, JERR_FILE_WRITE);
    }
  } else {
    destination->written = destination->blockSize - int32_t(destination->pub.free_in_buffer);
  }
}

void AttachDestination(j_compress_ptr info, Destination* destination) {
  destination->pub.init_destination = InitDestination;
  // A full file buffer is written out and reused, while a full block ends the encoding.
  destination->pub.empty_output_buffer = destination->file ? EmptyToFile : EmptyBlock;
  destination->pub.term_destination = TermDestination;
  info->dest = &destination->pub;
}

// --- Decoding ----------------------------------------------------------------

// Four-component pictures to red, green, blue. Adobe files store the inks
// inverted (255 = no ink).
void CmykToRgb(const JSAMPLE* in, uint8_t* out, int32_t width, bool inverted) {
  for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
    int32_t ink[4];
    // After this 255 means no ink in both cases, so the product below darkens correctly.
    for (int i = 0; i < 4; ++i) ink[i] = inverted ? in[i] : 255 - in[i];
    // Scales by black, with 127 added for rounding: 128 with black 200 gives 25727 / 255 = 100.
    // The index 2 - i stores red last, in the DIB's order.
    for (int i = 0; i < 3; ++i) out[2 - i] = uint8_t((ink[i] * ink[3] + 127) / 255);
  }
}

void ToBgr(const JSAMPLE* in, uint8_t* out, int32_t width, int32_t components, bool inverted) {
  if (components == 4) {
    CmykToRgb(in, out, width, inverted);
  } else if (components == 3) {
    for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  } else {
    // Grey has one sample per pixel, which goes into all three components.
    for (int32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
  }
}

// Lives outside RunDecode's frame, because locals changed after setjmp have no defined value once
// longjmp returns. The caller can also reach dib here after an error.
struct DecodeJob {
  jpeg_decompress_struct info;
  ErrorManager errors;
  jpeg_progress_mgr progress;
  Source* source;
  uint8_t* dib;
};

// Holds no objects with destructors: the library's errors jump back into it.
int32_t RunDecode(DecodeJob* job) {
  const PictureServices* s = job->source->s;
  InitErrors(&job->errors);
  job->info.err = &job->errors.pub;
  // Returns 0 the first time; a library error or an ERREXIT below comes back here with another
  // value, and the library's memory is released.
  if (setjmp(job->errors.jump)) {
    jpeg_destroy_decompress(&job->info);
    return -1;
  }
  jpeg_create_decompress(&job->info);
  // The memory manager exists from jpeg_create_decompress on, so the limit cannot be set earlier.
  job->info.mem->max_memory_to_use = kMaxLibraryMemory;
  job->progress.progress_monitor = CheckScans;
  job->info.progress = &job->progress;
  AttachSource(&job->info, job->source);
  // TRUE makes a file that holds tables but no picture an error.
  jpeg_read_header(&job->info, TRUE);
  const J_COLOR_SPACE space = job->info.jpeg_color_space;
  const bool fourInks = space == JCS_CMYK || space == JCS_YCCK;
  // The library turns YCCK into CMYK but not into RGB, so the last step is left to CmykToRgb.
  if (fourInks) job->info.out_color_space = JCS_CMYK;
  // ToBgr goes by the number of components alone, so a colour space that does not match its count
  // is refused here.
  const bool known = (space == JCS_GRAYSCALE && job->info.num_components == 1) ||
                     ((space == JCS_RGB || space == JCS_YCbCr) && job->info.num_components == 3) ||
                     (fourInks && job->info.num_components == 4);
  if (!known) ERREXIT(&job->info, JERR_CONVERSION_NOTIMPL);
  // A file cut after its headers must not make us take the memory of a picture
  // it cannot hold: no scan codes an 8 x 8 block of the first component in
  // less than one bit with Huffman codes. A file cut later loads with the
  // missing rows filled. Arithmetic coding codes a plain area in next to nothing (libjpeg writes a
  // grey 8 x 8 picture with no coded byte at all), so its pictures up to a size
  // that decodes in moments load from any file, and larger ones are judged as
  // Huffman-coded ones are: a file with no coded data then makes no picture.
  const jpeg_component_info& first = job->info.comp_info[0];
  // Computed in 64 bits, as two sides of 65500 would overflow 32.
  const int64_t area = int64_t(job->info.image_width) * job->info.image_height;
  const bool judged = !job->info.arith_code || area > kArithmeticPixelsFromAnyFile;
  // A grey 800 x 600 picture has 100 x 75 = 7500 blocks: 937 bytes are 7496 bits and too few, 938
  // bytes pass.
  if (judged && BytesLeft(job->source, &job->info) * 8 < int64_t(first.width_in_blocks) * first.height_in_blocks) {
    ERREXIT(&job->info, JERR_INPUT_EOF);
  }
  // Gives the output size before decompression starts, so the DIB can be made first.
  jpeg_calc_output_dimensions(&job->info);
  const int32_t width = int32_t(job->info.output_width);
  const int32_t height = int32_t(job->info.output_height);
  const int32_t components = job->info.output_components;
  job->dib = s->createDib(width, height, 24, 0);
  if (!job->dib) ERREXIT1(&job->info, JERR_OUT_OF_MEMORY, 0);
  // The row belongs to the library's image pool and goes with jpeg_destroy_decompress, also after
  // an error.
  JSAMPARRAY row = (*job->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->info),
                                                  JPOOL_IMAGE, JDIMENSION(width * components), 1);
  jpeg_start_decompress(&job->info);
  uint8_t* pixels = s->pixelData(job->dib);
  const int32_t rowBytes = s->rowSize(job->dib);
  const bool inverted = job->info.saw_Adobe_marker;
  while (job->info.output_scanline < job->info.output_height) {
    const int32_t line = int32_t(job->info.output_scanline);
    if (jpeg_read_scanlines(&job->info, row, 1) != 1) break;
    // The library delivers the top line first, which is the last row of the bottom-up DIB.
    ToBgr(row[0], pixels + int64_t(height - 1 - line) * rowBytes, width, components, inverted);
  }
  // If the loop stopped before the last line, the library reports an error here and the result is
  // -1.
  jpeg_finish_decompress(&job->info);
  jpeg_destroy_decompress(&job->info);
  return 1;
}

// --- Encoding ----------------------------------------------------------------

struct EncodeJob {
  // Like DecodeJob, kept out of RunEncode's frame so that it is still valid after a jump.
  jpeg_compress_struct info;
  ErrorManager errors;
  Destination* destination;
  const uint8_t* dib;
  int32_t quality;
};

// Encodes the job's DIB into its destination: 1, or -1 after a library error, with the library's
// memory released either way.
int32_t RunEncode(EncodeJob* job) {
  const PictureServices* s = job->destination->s;
  InitErrors(&job->errors);
  job->info.err = &job->errors.pub;
  if (setjmp(job->errors.jump)) {
    jpeg_destroy_compress(&job->info);
    return -1;
  }
  jpeg_create_compress(&job->info);
  job->info.mem->max_memory_to_use = kMaxLibraryMemory;
  AttachDestination(&job->info, job->destination);
  const int32_t width = DibWidth(job->dib);
  const int32_t height = DibHeight(job->dib);
  job->info.image_width = JDIMENSION(width);
  job->info.image_height = JDIMENSION(height);
  job->info.input_components = 3;
  job->info.in_color_space = JCS_RGB;
  // Chooses its settings from in_color_space, so that must be set before; jpeg_set_quality comes
  // after because this call resets the quantization tables.
  jpeg_set_defaults(&job->info);
  // TRUE keeps the table values within the 8 bits that baseline JPEG allows, even at low quality.
  jpeg_set_quality(&job->info, job->quality, TRUE);
  JSAMPARRAY row = (*job->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->info),
                                                  JPOOL_IMAGE, JDIMENSION(width * 3), 1);
  // TRUE writes all tables, so the result can be decoded by itself.
  jpeg_start_compress(&job->info, TRUE);
  uint8_t* pixels = s->pixelData(const_cast<uint8_t*>(job->dib));
  const int32_t rowBytes = s->rowSize(job->dib);
  while (job->info.next_scanline < job->info.image_height) {
    const int32_t line = int32_t(job->info.next_scanline);
    const uint8_t* in = pixels + int64_t(height - 1 - line) * rowBytes;
    JSAMPLE* out = row[0];
    // Swaps blue, green, red to the red, green, blue announced in in_color_space.
    for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    jpeg_write_scanlines(&job->info, row, 1);
  }
  // Flushes the remaining output through TermDestination, which also sets written in block mode.
  jpeg_finish_compress(&job->info);
  jpeg_destroy_compress(&job->info);
  return 1;
}

}  // namespace

// Keeps the services for later calls and fills in the descriptor through which the format is
// identified, loaded and saved.
int32_t InitJpegModule(PictureFormat* descriptor, const PictureServices* given) {
  services = given;
  descriptor->kind = kPictureFormatKind;
  std::strcpy(descriptor->extension, "jpg");
  descriptor->Identify = IdentifyJpeg;
  descriptor->LoadDib = LoadJpegDib;
  descriptor->SaveDib = SaveJpegDib;
  return 1;
}

// Needs at least four readable bytes; a null head gives 0.
int32_t IdentifyJpeg(const uint8_t* head) {
  // A marker byte is never 0x00 or 0xFF.
  return head && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && head[3] != 0x00 &&
                 head[3] != 0xFF
             ? 1
             : 0;
}

int32_t LoadJpegDib(PictureFileRecord* record, uint8_t** dib) {
  if (!record || !dib) return -1;
  return JpegDecompress(record->path, dib, nullptr, 0);
}

int32_t SaveJpegDib(const char* path, const uint8_t* dib, int32_t quality) {
  return JpegCompress(path, dib, quality, nullptr, nullptr);
}

// Reads from data when it is given, otherwise from the file at path. Returns 1 with a new DIB in
// *dib, or -1 with *dib null.
int32_t JpegDecompress(const char* path, uint8_t** dib, const uint8_t* data, int32_t size) {
  if (!dib) return -1;
  *dib = nullptr;
  const PictureServices* s = Services();
  static_assert(sizeof(Source) < 8192, "the source lives in the job");
  Source source{};
  source.s = s;
  if (data) {
    if (size <= 0) return -1;
    source.data = data;
    source.size = size;
  } else {
    if (!path) return -1;
    source.file = s->open(path, FILE_READ);
    if (!source.file) return -1;
  }
  auto* job = static_cast<DecodeJob*>(s->alloc(int32_t(sizeof(DecodeJob))));
  int32_t result = -1;
  if (job) {
    // The source is a local of this function and outlives the job that points to it.
    job->source = &source;
    result = RunDecode(job);
    if (result == 1) {
      *dib = job->dib;
    } else {
      // An error may come when the DIB is already partly filled; it is dropped here rather than
      // handed out.
      void* block = job->dib;
      s->free(&block);
    }
    void* jobBlock = job;
    s->free(&jobBlock);
  }
  if (source.file) s->close(source.file);
  return result;
}

// Writes into block when it is given, otherwise to the file at path. In block mode *size is the
// room on entry and the bytes used on success; a failure leaves it unchanged.
int32_t JpegCompress(const char* path, const uint8_t* dib, int32_t quality, uint8_t* block,
                     int32_t* size) {
  const PictureServices* s = Services();
  // Checked before the file is opened, so an unsuitable DIB does not touch the target.
  if (!dib || DibBitCount(dib) != 24 || DibWidth(dib) <= 0 || DibHeight(dib) <= 0) return -1;
  if (s->totalSize(dib) <= 0) return -1;
  // Clamps instead of failing: 0 becomes 1 and 250 becomes 100.
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  Destination destination{};
  destination.s = s;
  if (block) {
    if (!size || *size <= 0) return -1;
    destination.block = block;
    destination.blockSize = *size;
  } else {
    if (!path) return -1;
    destination.file = s->open(path, FILE_WRITE);
    if (!destination.file) return -1;
  }
  auto* job = static_cast<EncodeJob*>(s->alloc(int32_t(sizeof(EncodeJob))));
  int32_t result = -1;
  if (job) {
    job->destination = &destination;
    job->dib = dib;
    job->quality = quality;
    result = RunEncode(job);
    void* jobBlock = job;
    s->free(&jobBlock);
  }
  if (destination.file) {
    if (result == 1) {
      // A close that does not report success makes the whole save fail, though the encoding itself
      // went well.
      if (s->close(destination.file) != 1) result = -1;
    } else {
      // Discarded instead of closed, so that a partial encoding is not taken for a finished file.
      FileDiscard(destination.file);
    }
  } else if (result == 1) {
    *size = destination.written;
  }
  return result;
}

}  // namespace vorlan
