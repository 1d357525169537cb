/*
 * Turns a sampled module matrix into a symbol description for QR Model 2, Model 1, Micro QR and
 * rMQR. Each loader first drops the old matrix and clears the format state. It then checks the
 * side against its kind's size rule, copies the samples into a fresh arrangement and reads the
 * format information, which sets level, mask, FormatOk and the deciding copy. Model 2 and Model 1
 * share one two-copy reading, Micro reads its single copy, and rMQR reads two 18-bit copies that
 * must name the matrix's own size. The codeword and block counts then come from each kind's tables
 * by version and level.
 */
#include "symbol/Symbol.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "symbol/BCH15_5.h"
#include "symbol/MicroTables.h"
#include "symbol/Model1Tables.h"
#include "symbol/RectTables.h"
#include "symbol/StandardTables.h"

namespace vornak {

namespace {

// Level bits of the format word (bits 14, 13: 00 M, 01 L, 11 Q, 10 H) of
// each level, and the level of each pair of bits: the same table both ways.
constexpr int32_t kLevelBits[4] = {1, 0, 3, 2};

}  // namespace

// Model 2 and Model 1 go to their own loaders; kRect is handled next, and every other kind falls
// through to the Micro QR checks.
void TSymbol::LoadMatrix(const TPlaneBoolean& matrix, int32_t height, int32_t width,
                         TSymbolKind kind) {
  if (kind == TSymbolKind::kModel2) {
    LoadMatrix(matrix, height, width);
    return;
  }
  if (kind == TSymbolKind::kModel1) {
    LoadModel1(matrix, height, width);
    return;
  }
  // Cleared before validation, so after a throw there is no matrix and FormatOk() is false.
  FModule.reset();
  FFormatOk = false;
  FFormatCopy = 0;
  FSymbolNumber = -1;
  FKind = kind;
  FHeight = height;
  FWidth = width;
  if (kind == TSymbolKind::kRect) {
    // A return of 0 means the height and width pair is no rMQR size. The size index kept here is
    // what ReadRectFormat compares the format's named size against.
    FVersion = rmqr::VersionOf(height, width);
    if (FVersion == 0 || matrix.Width() < width || matrix.Height() < height)
      throw std::invalid_argument("module matrix " + std::to_string(width) + " x " +
                                  std::to_string(height) + " is not an rMQR symbol");
    FModule = std::make_unique<TArrangement>(kind, FVersion);
    // Any non-zero sample becomes a dark module (1).
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) FModule->SetRaw(x, y, matrix(x, y) != 0 ? 1 : 0);
    ReadRectFormat();
    return;
  }
  // A Micro side is 2V + 9. Side 17 gives (17 - 9) / 2 = 4 (M4), while side 16 fails the % 2 test.
  FVersion = (height - 9) / 2;
  if (height != width || (height - 9) % 2 != 0 || !micro::IsValidVersion(FVersion) ||
      matrix.Width() < width || matrix.Height() < height) {
    // Reset so that a rejected matrix reports no version.
    FVersion = 0;
    throw std::invalid_argument("module matrix " + std::to_string(width) + " x " +
                                std::to_string(height) + " is not a Micro QR symbol");
  }
  FModule = std::make_unique<TArrangement>(kind, FVersion);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) FModule->SetRaw(x, y, matrix(x, y) != 0 ? 1 : 0);
  ReadMicroFormat();
}

void TSymbol::LoadModel1(const TPlaneBoolean& matrix, int32_t height, int32_t width) {
  FModule.reset();
  FFormatOk = false;
  FFormatCopy = 0;
  FSymbolNumber = -1;
  FKind = TSymbolKind::kModel1;
  FHeight = height;
  FWidth = width;
  // Side 21 gives V1 and side 73 gives V14. ReadFormat then sends Model 1 down the shared path,
  // where ReadFormatCopy picks its mask.
  FVersion = (height - 17) / 4;
  if (height != width || (height - 17) % 4 != 0 || !model1::IsValidVersion(FVersion) ||
      matrix.Width() < width || matrix.Height() < height) {
    FVersion = 0;
    throw std::invalid_argument("module matrix " + std::to_string(width) + " x " +
                                std::to_string(height) + " is not a QR Code Model 1 symbol");
  }
  FModule = std::make_unique<TArrangement>(TSymbolKind::kModel1, FVersion);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) FModule->SetRaw(x, y, matrix(x, y) != 0 ? 1 : 0);
  ReadFormat();
}

// Bits 0..7 sit at (8,1)..(8,8), and bits 8..14 at (7,8)..(1,8). For example, i = 8 maps to (7,8).
TPoint TSymbol::MicroFormatPosition(int32_t i) {
  // Down column 8 below the finder, then leftward along row 8.
  if (i <= 7) return {8, i + 1};
  return {15 - i, 8};
}

void TSymbol::ReadMicroFormat() {
  FFormatOk = false;
  FFormatCopy = 0;
  FSymbolNumber = -1;
  FLevel = 0;
  FMask = 0;
  if (!FModule) return;
  TBooleans bits(15, false);
  for (int32_t i = 0; i < 15; ++i) {
    const TPoint p = MicroFormatPosition(i);
    const bool maskBit = ((micro::FormatMask >> i) & 1) != 0;
    // The sampled bit is XORed with bit i of the Micro format mask.
    bits[static_cast<size_t>(i)] = (FModule->GetRaw(p.X, p.Y) != 0) != maskBit;
  }
  TBooleans corrected;
  TBCH15_5 decoder(bits);
  decoder.Decode(corrected);
  // On a decode failure, level, mask and symbol number stay at the cleared values 0, 0 and -1.
  if (decoder.Failed()) return;
  for (size_t k = 0; k < 5; ++k) FFormatBits[k] = corrected[10 + k];
  // The symbol number comes from bits 14..12. For example, 1,0,1 gives 5, which the table maps to
  // a version and level.
  const int32_t number =
      (corrected[14] ? 4 : 0) + (corrected[13] ? 2 : 0) + (corrected[12] ? 1 : 0);
  // A format naming another size is no reading of this one.
  if (micro::SymbolNumbers[static_cast<size_t>(number)].Version != FVersion) return;
  FSymbolNumber = number;
  FLevel = micro::SymbolNumbers[static_cast<size_t>(number)].Level;
  // The mask comes from bits 11 and 10, giving 0..3.
  FMask = (corrected[11] ? 2 : 0) + (corrected[10] ? 1 : 0);
  FFormatOk = true;
  FFormatCopy = 1;
}

// Copy 1 puts bits 0..14 in rows 1..5 of columns 8..10 (i = 7 is at (9,3)), and bits 15..17 in
// rows 1..3 of column 11. Copy 2 puts bits 0..14 in rows height-6..height-2 of columns
// width-8..width-6, then bits 15..17 at x = width-5..width-3 on row height-6.
TPoint TSymbol::RectFormatPosition(int32_t copy, int32_t i, int32_t width, int32_t height) {
  // Fifteen bits down three columns, then three along a row.
  if (copy == 1) return i < 15 ? TPoint{8 + i / 5, 1 + i % 5} : TPoint{11, i - 14};
  return i < 15 ? TPoint{width - 8 + i / 5, height - 6 + i % 5}
                : TPoint{width - 20 + i, height - 6};
}

void TSymbol::ReadRectFormat() {
  FFormatOk = false;
  FFormatCopy = 0;
  FLevel = 0;
  // The rMQR data mask is fixed, so it is set here rather than read.
  FMask = rmqr::DataMask;
  if (!FModule) return;
  // A copy counts when the codeword it lies within three bits of names the
  // matrix's size; the nearer such copy decides (the first on a tie).
  int32_t best = 4;
  int32_t bestData = -1;
  for (int32_t copy = 1; copy <= 2; ++copy) {
    const int32_t mask = copy == 1 ? rmqr::FormatMaskFinder : rmqr::FormatMaskSubFinder;
    int32_t word = 0;
    for (int32_t i = 0; i < 18; ++i) {
      const TPoint p = RectFormatPosition(copy, i, FWidth, FHeight);
      if (FModule->GetRaw(p.X, p.Y) != 0) word |= 1 << i;
    }
    // This removes the copy's own mask, which differs between the finder side and the sub-finder
    // side.
    word ^= mask;
    const int32_t d = rmqr::FormatData(word);
    // The low five bits of d hold the size index minus one, and bit 5 holds the level. For
    // example, d = 37 names size (37 & 31) + 1 = 6 at level H.
    if (d < 0 || (d & 31) + 1 != FVersion || rmqr::FormatDistance(word, d) >= best) continue;
    best = rmqr::FormatDistance(word, d);
    bestData = d;
    FFormatCopy = copy;
  }
  if (bestData < 0) return;
  FLevel = (bestData & 32) != 0 ? rmqr::kLevelH : rmqr::kLevelM;
  FFormatOk = true;
}

void TSymbol::LoadMatrix(const TPlaneBoolean& matrix, int32_t height, int32_t width) {
  FModule.reset();
  FKind = TSymbolKind::kModel2;
  FSymbolNumber = -1;
  FFormatOk = false;
  FFormatCopy = 0;
  FHeight = height;
  FWidth = width;
  // Side 25 gives V2, while side 23 fails because (23 - 17) % 4 = 2. A bad size and a too-small
  // plane throw separate messages.
  FVersion = (height - 17) / 4;
  if (height != width || (height - 17) % 4 != 0 || !IsValidVersion(FVersion)) {
    FVersion = 0;
    throw std::invalid_argument("module matrix " + std::to_string(width) + " x " +
                                std::to_string(height) + " is not a QR Code symbol");
  }
  if (matrix.Width() < width || matrix.Height() < height) {
    FVersion = 0;
    throw std::invalid_argument("module matrix plane smaller than " + std::to_string(width) +
                                " x " + std::to_string(height));
  }
  FModule = std::make_unique<TArrangement>(FVersion);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) FModule->SetRaw(x, y, matrix(x, y) != 0 ? 1 : 0);
  ReadFormat();
}

// Copy 1 skips the timing row and column. Bits 0..5 go at (8,0..5), bits 6 and 7 at (8,7) and
// (8,8), bit 8 at (7,8), and bits 9..14 at (5..0, 8). Copy 2 runs along row 8 from x = side-1 down
// to side-8, then down column 8 from y = side-7; for side 21, bit 8 is at (8,14).
TPoint TSymbol::FormatPosition(int32_t copy, int32_t i, int32_t side) {
  if (copy == 1) {
    if (i <= 5) return {8, i};
    if (i == 6) return {8, 7};
    if (i == 7) return {8, 8};
    if (i == 8) return {7, 8};
    return {14 - i, 8};
  }
  if (i <= 7) return {side - 1 - i, 8};
  return {8, side - 15 + i};
}

TBooleans TSymbol::ReadFormatCopy(int32_t copy) const {
  // The two models differ only in the mask of their format information.
  const int32_t mask = FKind == TSymbolKind::kModel1 ? model1::FormatMask : FormatMask;
  TBooleans bits(15, false);
  for (int32_t i = 0; i < 15; ++i) {
    const TPoint p = FormatPosition(copy, i, FWidth);
    const bool maskBit = ((mask >> i) & 1) != 0;
    bits[static_cast<size_t>(i)] = (FModule->GetRaw(p.X, p.Y) != 0) != maskBit;
  }
  return bits;
}

// FormatOk depends only on a matrix being present, and copy 0 marks the format as forced. The & 31
// keeps the index inside FormatInfoCodes.
void TSymbol::ForceFormat(int32_t format) {
  FFormatOk = FModule != nullptr;
  FFormatCopy = 0;
  const int32_t word = FormatInfoCodes[static_cast<size_t>(format & 31)];
  for (size_t k = 0; k < 5; ++k) FFormatBits[k] = ((word >> (10 + k)) & 1) != 0;
  // Bits 14 and 13 of the codeword pass through kLevelBits, and bits 12..10 give the mask.
  FLevel = kLevelBits[(word >> 13) & 3];
  FMask = (word >> 10) & 7;
}

int32_t TSymbol::FormatOf(int32_t level, int32_t mask) {
  // For example, level 2 (Q) with mask 5 gives kLevelBits[2] = 3, so 3 * 8 + 5 = 29.
  return kLevelBits[level & 3] * 8 + (mask & 7);
}

// This is the Hamming distance to each unmasked copy, and the smaller one is returned. It is 15
// when no matrix is loaded.
int32_t TSymbol::FormatDistance(int32_t format) const {
  if (!FModule) return 15;
  const int32_t word = FormatInfoCodes[static_cast<size_t>(format & 31)];
  int32_t nearest = 15;
  for (int32_t copy = 1; copy <= 2; ++copy) {
    const TBooleans bits = ReadFormatCopy(copy);
    int32_t distance = 0;
    for (int32_t i = 0; i < 15; ++i)
      distance += bits[static_cast<size_t>(i)] != (((word >> i) & 1) != 0) ? 1 : 0;
    nearest = std::min(nearest, distance);
  }
  return nearest;
}

void TSymbol::ReadFormat() {
  if (FKind == TSymbolKind::kMicro) {
    ReadMicroFormat();
    return;
  }
  if (FKind == TSymbolKind::kRect) {
    ReadRectFormat();
    return;
  }
  FFormatOk = false;
  FFormatCopy = 0;
  if (!FModule) return;

  TBooleans first;
  TBCH15_5 firstDecoder(ReadFormatCopy(1));
  firstDecoder.Decode(first);
  TBooleans second;
  TBCH15_5 secondDecoder(ReadFormatCopy(2));
  secondDecoder.Decode(second);

  // The nearer copy decides; a clean or equally near first copy always wins.
  const TBooleans* chosen = &first;
  if (!firstDecoder.Failed()) {
    FFormatCopy = 1;
    // Copy 2 wins only when it is strictly nearer, or when copy 1 failed to decode.
    if (!secondDecoder.Failed() && secondDecoder.Distance() < firstDecoder.Distance()) {
      chosen = &second;
      FFormatCopy = 2;
    }
  } else if (!secondDecoder.Failed()) {
    chosen = &second;
    FFormatCopy = 2;
  }
  // When both copies fail, the fields below are still filled from the first decoder's output, so
  // callers must check FormatOk().
  FFormatOk = FFormatCopy != 0;

  const TBooleans& c = *chosen;
  for (size_t k = 0; k < 5; ++k) FFormatBits[k] = c[10 + k];
  // For example, bits 14,13 = 0,1 index kLevelBits[1] = 0, which is level L.
  FLevel = kLevelBits[(c[14] ? 2 : 0) + (c[13] ? 1 : 0)];
  FMask = (c[12] ? 4 : 0) + (c[11] ? 2 : 0) + (c[10] ? 1 : 0);
}

namespace {

const rmqr::TBlocks* RectBlocks(int32_t version, int32_t level) {
  if (!rmqr::IsValidVersion(version)) return nullptr;
  if (level != rmqr::kLevelM && level != rmqr::kLevelH) return nullptr;
  // Entry 0 of the size's Blocks holds level M and entry 1 holds level H. Other levels and invalid
  // versions give null.
  return &rmqr::SizeOf(version).Blocks[level == rmqr::kLevelM ? 0 : 1];
}

}  // namespace

// The rMQR count is blocks × check per block, Micro takes its table's check count, Model 1 is
// total minus data codewords, and Model 2 uses its table. The result is 0 whenever version, level
// or symbol number is unknown.
int32_t TSymbol::ECCodewordCount() const {
  if (FKind == TSymbolKind::kRect) {
    const rmqr::TBlocks* blocks = RectBlocks(FVersion, FLevel);
    return blocks == nullptr ? 0 : blocks->Count * blocks->Check;
  }
  if (FKind == TSymbolKind::kMicro)
    return FSymbolNumber < 0 ? 0 : micro::SymbolNumbers[static_cast<size_t>(FSymbolNumber)].Check;
  if (FKind == TSymbolKind::kModel1) {
    if (!model1::IsValidVersion(FVersion) || !IsValidLevel(FLevel)) return 0;
    return model1::Codewords(FVersion) - model1::Level(FVersion, FLevel).Data;
  }
  if (!IsValidVersion(FVersion) || !IsValidLevel(FLevel)) return 0;
  return ECCodewords[static_cast<size_t>(FVersion - 1)][static_cast<size_t>(FLevel)];
}

int32_t TSymbol::BlockCount() const {
  if (FKind == TSymbolKind::kRect) {
    const rmqr::TBlocks* blocks = RectBlocks(FVersion, FLevel);
    return blocks == nullptr ? 0 : blocks->Count;
  }
  // A Micro symbol has a single block once its symbol number is read.
  if (FKind == TSymbolKind::kMicro) return FSymbolNumber < 0 ? 0 : 1;
  if (FKind == TSymbolKind::kModel1)
    return model1::IsValidVersion(FVersion) && IsValidLevel(FLevel)
               ? model1::Level(FVersion, FLevel).Blocks
               : 0;
  if (!IsValidVersion(FVersion) || !IsValidLevel(FLevel)) return 0;
  return ECBlocks[static_cast<size_t>(FVersion - 1)][static_cast<size_t>(FLevel)];
}

}  // namespace vornak
