// TableFile: one table file as the engine read it (its text-mode bytes), and the forms parsed from those bytes.
//
// A parsed form (the rows of a pair table, the language value of the settings file, an ISCII converter's own
// tables) is built by its parser at its first use and kept with the file, so a file that the table cache keeps
// is parsed once however many calls read it. A TableFile never changes after it is made; parsers are plain
// functions of the bytes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glyphrecoder {

// A parsed form of type T: the parser's own address tells the forms of one file apart.
template <class T>
struct Parser {
  T (*parse)(std::string_view text);
};

class TableFile {
 public:
  TableFile(std::string name, std::string text, size_t rawSize)
      : name_(std::move(name)), text_(std::move(text)), rawSize_(rawSize), serial_(NextSerial()) {}
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // The name the file was asked for by.
  const std::string& name() const { return name_; }
  const std::string& text() const { return text_; }
  // The size of the file on disk (before CR LF pairs became line breaks).
  size_t rawSize() const { return rawSize_; }
  // A number no other TableFile of the process has.
  uint64_t serial() const { return serial_; }

  // The serial of the manifest the file was last found to agree with (0: none yet).
  uint64_t agreesWith() const { return agreesWith_.load(std::memory_order_relaxed); }
  void SetAgreesWith(uint64_t manifest) const { agreesWith_.store(manifest, std::memory_order_relaxed); }

  // The form that `parser` makes of the text, built at the first call.
  template <class T>
  const T& Parsed(const Parser<T>& parser) const {
    const void* tag = &parser;
    // Asked at every call for every table it reads: the forms made are found without a lock.
    for (const FormSlot& slot : slots_) {
      if (slot.tag.load(std::memory_order_acquire) == tag) return *static_cast<const T*>(slot.form.get());
    }
    {
      std::lock_guard lock(mutex_);
      if (const void* made = FindLocked(tag)) return *static_cast<const T*>(made);
    }
    auto form = std::make_shared<const T>(parser.parse(text_));
    std::lock_guard lock(mutex_);
    if (const void* made = FindLocked(tag)) return *static_cast<const T*>(made);  // another thread made it first
    for (FormSlot& slot : slots_) {
      if (!slot.form) {
        slot.form = form;  // the form first, then the tag that lets readers see it
        slot.tag.store(tag, std::memory_order_release);
        return *form;
      }
    }
    forms_.emplace_back(tag, form);
    return *form;
  }

 private:
  std::string name_;
  static uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  std::string text_;
  size_t rawSize_;
  uint64_t serial_;
  mutable std::atomic<uint64_t> agreesWith_{0};
  // The forms made: the first few in slots that readers look at without the lock (a slot's form is set once,
  // before its tag), the rest in forms_ under it.
  struct FormSlot {
    std::atomic<const void*> tag{nullptr};
    std::shared_ptr<const void> form;
  };
  const void* FindLocked(const void* tag) const {
    for (const FormSlot& slot : slots_) {
      if (slot.tag.load(std::memory_order_relaxed) == tag) return slot.form.get();
    }
    for (const auto& [key, form] : forms_) {
      if (key == tag) return form.get();
    }
    return nullptr;
  }
  mutable std::array<FormSlot, 3> slots_;
  mutable std::mutex mutex_;
  mutable std::vector<std::pair<const void*, std::shared_ptr<const void>>> forms_;
};

using TableFilePtr = std::shared_ptr<const TableFile>;

}  // namespace glyphrecoder
