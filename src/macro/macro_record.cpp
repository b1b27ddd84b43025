/*
 * Holds the process-wide MacroList of heap records, makes fresh records, and moves records between
 * memory and scrambled .mck files. ReadMacroFile gathers up to 834 bytes and hands them to
 * ReadMacroBytes. ReadMacroBytes decodes them, checks the magic number and the mouse codes, and
 * clears the buffer number. Fail turns each failed result into a message box, but only in Import
 * mode. Writing clears the dirty bits, encodes the record, and creates a file only where none
 * exists, removing it if the write fails. A static hooks object registers the name lookup and the
 * identifier-taken check when the program loads.
 */
#include "macro/macro_record.h"

#include <cstring>
#include <new>

#include "config/key_names.h"
#include "platform/u16.h"
#include "profile/profile.h"

namespace {

// MacroList's deleter, matching the plain new in AppendMacroCopy.
void FreeMacro(StMacro* record) { delete record; }

void ShowImportError(const std::u16string& text) {
  plat::ShowMessageBox(text, u"Error", plat::kMbOk | plat::kMbIconError);
}

// In LibraryScan mode it returns the result silently. The error code is shown only for open and
// read failures.
MacroReadResult Fail(MacroReadMode mode, MacroReadResult result, uint32_t errorCode) {
  if (mode != MacroReadMode::Import) return result;
  switch (result) {
    case MacroReadResult::OpenFailed:
      ShowImportError(u16::Format(u"Open macro file failed. error=0x%x", errorCode));
      break;
    case MacroReadResult::ReadFailed:
      ShowImportError(u16::Format(u"Read macro file failed. error=0x%x", errorCode));
      break;
    case MacroReadResult::BadMagic: ShowImportError(u"This is not a valid macro file."); break;
    case MacroReadResult::UnsupportedKey: ShowImportError(u"This macro contains unsupported key."); break;
    case MacroReadResult::Ok: break;
  }
  return result;
}

}  // namespace

CMyList<StMacro> MacroList(FreeMacro);

namespace {

bool MacroNameById(uint32_t id, std::u16string* name) {
  const StMacro* record = FindMacroById(id);
  if (!record) return false;
  if (name) name->assign(record->szName, u16::BoundedLength(record->szName, kMacroNameUnits));
  return true;
}

// Whatever links the macro list also gets macro names in key function texts, and new
// identifiers (profiles' and macros' alike) that steer clear of the macros held.
struct MacroListHooks {
  // Runs during static initialization; MacroList is defined earlier in this file, so it is already
  // built when the lambdas can first be called.
  MacroListHooks() {
    SetMacroNameLookup(MacroNameById);
    AddIdTakenCheck([](uint32_t id) { return FindMacroById(id) != nullptr; });
  }
} g_macroListHooks;

}  // namespace

StMacro* AppendMacroCopy(const StMacro& record) {
  StMacro* copy = new (std::nothrow) StMacro(record);
  if (!copy) return nullptr;
  // The list did not take the copy, so it is freed here to avoid leaking it.
  if (!MacroList.AddTail(copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool NewMacro(const char16_t* name, StMacro* out) {
  if (!name || !out) return false;
  // Zeroing leaves an empty event list, no dirty bits, buffer number 0 and loop mode 0.
  std::memset(out, 0, sizeof(StMacro));
  out->dwMagicNumber = kMacroMagic;
  out->dwMacroId = MakeProfileId();
  out->bAutoDelay = 1;
  out->wLoopCount = 1;
  u16::CopyTruncated(out->szName, kMacroNameUnits, name);
  return true;
}

void EncodeMacroBytes(const StMacro& record, uint8_t out[kMacroRecordBytes]) {
  uint8_t raw[kMacroRecordBytes];
  std::memcpy(raw, &record, kMacroRecordBytes);
  // Rotate right by two, e.g. 0x81 (1000 0001) becomes 0x60 (0110 0000); DecodeMacroBytes rotates
  // left and gives 0x81 back.
  for (size_t i = 0; i < kMacroRecordBytes; ++i) out[i] = static_cast<uint8_t>((raw[i] >> 2) | (raw[i] << 6));
}

void DecodeMacroBytes(const uint8_t in[kMacroRecordBytes], StMacro* out) {
  uint8_t raw[kMacroRecordBytes];
  for (size_t i = 0; i < kMacroRecordBytes; ++i) raw[i] = static_cast<uint8_t>((in[i] << 2) | (in[i] >> 6));
  std::memcpy(out, raw, kMacroRecordBytes);
}

StMacro* FindMacroById(uint32_t id) {
  return CMyList<StMacro>::GetAt(MacroList.Find([id](const StMacro& m) { return m.dwMacroId == id; }));
}

bool RemoveMacroById(uint32_t id) {
  auto pos = MacroList.Find([id](const StMacro& m) { return m.dwMacroId == id; });
  if (!pos) return false;
  MacroList.RemoveAt(pos);
  return true;
}

bool HasUnsupportedKey(const StMacro& record, uint32_t mouseMask) {
  // Entries after the first zero code are ignored. For example, code 243 needs bit 0x08 (0x01 <<
  // 3); with that bit clear in the mask, the record is refused.
  for (const MACROEVENT& ev : record.Events) {
    if (ev.wVk == 0) break;
    if (ev.wVk < kMouseCodeFirst || ev.wVk > kMouseCodeLast) continue;
    if (!(mouseMask & (0x01u << (ev.wVk - kMouseCodeFirst)))) return true;
  }
  return false;
}

int MacroEventCount(const StMacro& record) {
  int n = 0;
  while (n < kMacroEventEntries && record.Events[n].wVk != 0) ++n;
  return n;
}

MacroReadResult ReadMacroBytes(const uint8_t* data, size_t size, MacroReadMode mode, uint32_t mouseMask,
                               StMacro* out, uint32_t readError) {
  // Checked before decoding, so bytes past `size` in a short buffer are never read.
  if (!data || size < kMacroRecordBytes) return Fail(mode, MacroReadResult::ReadFailed, readError);
  StMacro record;
  DecodeMacroBytes(data, &record);
  if (record.dwMagicNumber != kMacroMagic) return Fail(mode, MacroReadResult::BadMagic, 0);
  if (HasUnsupportedKey(record, mouseMask)) return Fail(mode, MacroReadResult::UnsupportedKey, 0);
  // A buffer number only means something during the apply that gave it; one saved in a file
  // would keep the macro from being encoded and take its number from every other macro.
  record.Macro_Buffer_ID = 0;
  if (out) *out = record;
  return MacroReadResult::Ok;
}

MacroReadResult ReadMacroFile(const std::u16string& path, MacroReadMode mode, uint32_t mouseMask,
                              StMacro* out) {
  // Others may be writing the file (an editor, a sync tool): its record still counts.
  plat::File file = plat::OpenFile(path, plat::FileMode::ReadShared);
  if (!file) return Fail(mode, MacroReadResult::OpenFailed, plat::LastError());

  // A short read can come in pieces; only a read that yields nothing ends the file.
  uint8_t bytes[kMacroRecordBytes];
  uint32_t total = 0;
  // A file that simply ends early, e.g. at 500 bytes, reports this end-of-file code because no
  // read call failed.
  uint32_t error = plat::kErrHandleEof;
  while (total < kMacroRecordBytes) {
    uint32_t got = 0;
    if (!plat::ReadBytes(file, bytes + total, static_cast<uint32_t>(kMacroRecordBytes - total), &got)) {
      error = plat::LastError();
      break;
    }
    if (got == 0) break;
    total += got;
  }
  plat::CloseFile(file);
  return ReadMacroBytes(bytes, total, mode, mouseMask, out, error);
}

bool WriteMacroRecord(plat::File file, StMacro& record) {
  // Cleared before encoding, so the file never stores dirty bits and a record read back starts
  // clean.
  record.dwDirtyFlags &= ~kMacroDirtyBits;
  uint8_t bytes[kMacroRecordBytes];
  EncodeMacroBytes(record, bytes);
  return plat::WriteBytes(file, bytes, static_cast<uint32_t>(kMacroRecordBytes));
}

bool WriteMacroFile(const std::u16string& path, StMacro& record) {
  // CreateNew fails on an existing file, so a file already there is never replaced.
  plat::File file = plat::OpenFile(path, plat::FileMode::CreateNew);
  if (!file) return false;
  bool ok = WriteMacroRecord(file, record);
  // Taken before CloseFile and RemoveFile can change it, then restored so the caller sees why the
  // write failed.
  uint32_t error = plat::LastError();
  plat::CloseFile(file);
  if (!ok) {
    plat::RemoveFile(path);  // ours, made just now: no half record stays behind
    plat::SetLastError(error);
  }
  return ok;
}
