// A test shell: compiled against the public controller header only, it loads the module by
// path, calls GetController and drives the controller by slot position, as the host does.
#include <dlfcn.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DLLBaseCtrller.h"
#include "platform/com/ComObj.h"

namespace nv {
namespace {

// QC_BINARY_DIR is a string literal joined by adjacency, so the path is fixed at compile time to
// the build tree's src/module directory.
std::string ModuleFile(const char* name) {
  return std::string(QC_BINARY_DIR "/src/module/") + name;
}

// The module stays loaded for the whole test program, as a shell keeps it.
TGetControllerFunc LoadGetController(const char* name) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's text;
  // RTLD_LOCAL keeps the module's symbols out of the global namespace, and the handle is never
  // closed.
  void* handle = dlopen(ModuleFile(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<TGetControllerFunc>(dlsym(handle, "GetController"));
}

// Slot positions as the contract numbers them, reached through the raw virtual table.
template <class R, class... A>
R CallSlot(TDLLBaseController* c, int slot, A... args) {
  // The first word of a polymorphic object holds its virtual table pointer; the entry at the slot
  // is called as a free function with the controller as first argument, so R and A must match that
  // slot's signature exactly.
  void** vtable = *reinterpret_cast<void***>(c);
  return reinterpret_cast<R (*)(TDLLBaseController*, A...)>(vtable[slot])(c, args...);
}

// One recorded notification, with copies of the result fields taken at the moment of the call, so
// later changes to the controller leave the record as it was.
struct Notified {
  std::int32_t code;
  TDLLBaseController* sender;
  std::int32_t resultCode;  // the fields as the shell reads them at that moment
  Variant resultValue;
};

class TTestShell {
 public:
  // Bound as the controller's OnNotify handler, it appends in call order, so Codes() returns the
  // notification sequence the tests compare against.
  void Notify(std::int32_t code, TDLLBaseController* sender) {
    log.push_back({code, sender, sender->ResultCode, sender->ResultValue});
  }
  std::vector<std::int32_t> Codes() const {
    std::vector<std::int32_t> codes;
    for (const auto& n : log) codes.push_back(n.code);
    return codes;
  }
  std::vector<Notified> log;
};

// Five elements; OpenWithoutTheFifthElementFails shows that Open refuses the first four alone.
Variant OpenParams() {
  return Variant::ArrayOf({"DS", "A01", "DEMO", 4711, Variant()});
}

class HostShell : public ::testing::Test {
 public:
  // The option form needs the suite: the demo installation, reached through its registry
  // file, with its in-process server and work-center manager.
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qc_module_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer and creates the directory; the
    // trailing slash lets the demo tool and the registry path append names directly.
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    std::string make = QC_BINARY_DIR "/suite/appserver/tallyd demo " + root_ + " >/dev/null";
    // ASSERT inside a static function only returns from it, so on failure the registry variable is
    // never set.
    ASSERT_EQ(std::system(make.c_str()), 0);
    ::setenv("BATON_REGISTRY", (root_ + "registry.reg").c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("BATON_REGISTRY");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(root_, ignored);
  }
  static inline std::string root_;

 protected:
  void SetUp() override {
    // The function-local static loads the module once, on the first test's SetUp, and every later
    // test reuses that entry point.
    static TGetControllerFunc getController = LoadGetController("QCPR31C.so");
    controller_.reset(getController());
    // the shell's service object, as the shell creates it
    controller_->ShellServices = CreateOleObject("VantaWorkCenter.Manager");
    controller_->OnNotify = TDLLNotifyEvent::Of<&TTestShell::Notify>(&shell_);
  }
  TDLLBaseController* C() { return controller_.get(); }

  // shell_ is declared before controller_, so the controller is destroyed first while the shell
  // can still record the notification that destruction raises.
  TTestShell shell_;
  std::unique_ptr<TDLLBaseController> controller_;
};

TEST_F(HostShell, SlotsWithoutAForm) {
  TDLLBaseController* c = C();
  std::u16string tag = u"untouched";
  // With no form, each slot gives a neutral result: the tag is left as passed, slot 1 reads 0,
  // slot 3 gives a null handle, slots 5, 6 and 9 return -1, and slot 7 reports 2.
  CallSlot<void, std::u16string&>(c, 0, tag);
  EXPECT_EQ(tag, u"untouched");
  EXPECT_EQ((CallSlot<std::int32_t>(c, 1)), 0);
  CallSlot<void, std::int16_t>(c, 2, std::int16_t{1});
  EXPECT_EQ((CallSlot<TDLLWindowHandle>(c, 3)), 0);
  Variant request = Variant::ArrayOf({0, Variant::ArrayOf({1})});
  EXPECT_EQ((CallSlot<std::int32_t, const Variant&>(c, 5, request)), -1);
  Variant args = Variant::ArrayOf({true});
  EXPECT_EQ((CallSlot<std::int32_t, std::int32_t, const Variant&>(c, 6, 5, args)), -1);
  Variant modal;
  CallSlot<void, Variant&>(c, 7, modal);
  EXPECT_EQ(modal.Type(), VarType::Integer);
  EXPECT_EQ(modal.AsInteger(), 2) << "cancel without a form";
  CallSlot<void>(c, 8);
  Variant identity = "untouched";
  EXPECT_EQ((CallSlot<std::int32_t, Variant&>(c, 9, identity)), -1);
  EXPECT_EQ(identity.AsString(), "untouched");
  EXPECT_TRUE((CallSlot<bool>(c, 10)));
  CallSlot<void>(c, 17);
  EXPECT_TRUE(shell_.log.empty()) << "nothing without a form raises a notification";
}

TEST_F(HostShell, SlotsWithAForm) {
  TDLLBaseController* c = C();
  Variant params = OpenParams();
  // Slot 4 opens the form; slot 10 is true before the open and after slot 8 closes it, and false
  // while it is open.
  ASSERT_EQ((CallSlot<std::int32_t, const Variant&>(c, 4, params)), 0);
  EXPECT_FALSE((CallSlot<bool>(c, 10)));

  std::u16string tag;
  CallSlot<void, std::u16string&>(c, 0, tag);
  EXPECT_EQ(tag, u"870401-0.00.00");

  // 0x0100 has a zero low byte, yet slot 1 then returns -1, so any nonzero 16-bit value counts as
  // true and is read back with all bits set.
  CallSlot<void, std::int16_t>(c, 2, std::int16_t{0x0100});  // high byte only is still true
  EXPECT_EQ((CallSlot<std::int32_t>(c, 1)), -1) << "true with all 32 bits set";
  // Repeated slot 3 calls return the same nonzero handle, so the window is created once and then
  // kept.
  TDLLWindowHandle handle = CallSlot<TDLLWindowHandle>(c, 3);
  EXPECT_NE(handle, 0);
  EXPECT_EQ((CallSlot<TDLLWindowHandle>(c, 3)), handle);

  struct RequestCase {
    const char* name;
    Variant request;
    std::int32_t expected;
  };
  // The third case shows an exception raised inside the form is turned into -1 instead of
  // propagating to the shell.
  const RequestCase requests[] = {
      {"a mode's command array", Variant::ArrayOf({0, Variant::ArrayOf({1, "x"})}), 0},
      {"Null", Variant::Null(), -1},
      {"the form raises: caught", Variant(5), -1},
  };
  for (const auto& r : requests) {
    EXPECT_EQ((CallSlot<std::int32_t, const Variant&>(c, 5, r.request)), r.expected) << r.name;
  }

  Variant identity;
  ASSERT_EQ((CallSlot<std::int32_t, Variant&>(c, 9, identity)), 0);
  ASSERT_TRUE(identity.IsArray());
  EXPECT_EQ(identity.LowBound(), 0);
  EXPECT_EQ(identity.HighBound(), 3);
  EXPECT_EQ(identity[0].AsString(), "DS");
  EXPECT_EQ(identity[1].AsString(), "A01");
  // QCPR31C.so yields QCPR31; element 3 is only checked to be a string.
  EXPECT_EQ(identity[2].AsString(), "QCPR31") << "program code from the module's file name";
  EXPECT_EQ(identity[3].Type(), VarType::String);

  // Clearing drops the 256 from the open, so the log holds only what the six calls below raise:
  // five codes in the asserted order.
  shell_.log.clear();
  CallSlot<void, TObject*>(c, 12, nullptr);
  CallSlot<void, TObject*>(c, 13, nullptr);
  CallSlot<void>(c, 11);
  CallSlot<void>(c, 15);
  CallSlot<void, std::int32_t, TObject*>(c, 16, 999, nullptr);
  CallSlot<void>(c, 17);
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{272, 288, 256, 320, 999}));
  for (const auto& n : shell_.log) EXPECT_EQ(n.sender, c) << "the controller is the sender";

  shell_.log.clear();
  // Slot 8 closes the form, raising 304, after which slot 10 reports closed again.
  CallSlot<void>(c, 8);
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{304}));
  EXPECT_TRUE((CallSlot<bool>(c, 10)));
}

TEST_F(HostShell, FieldBlockIsInDeclaredOrderAndFilledBefore304) {
  // Byte distance of a field from the start of the controller object.
  auto offset = [this](const void* field) {
    return static_cast<const char*>(field) - reinterpret_cast<const char*>(C());
  };
  // One pointer size means ShellServices is the first field after the virtual table pointer; the
  // checks below pin the declared order that a shell reading the block by position relies on.
  EXPECT_EQ(offset(&C()->ShellServices), static_cast<std::ptrdiff_t>(sizeof(void*)))
      << "the fields follow the virtual table pointer";
  EXPECT_LT(offset(&C()->ShellServices), offset(&C()->ResultCode));
  EXPECT_LT(offset(&C()->ResultCode), offset(&C()->ResultValue));
  EXPECT_LT(offset(&C()->ResultValue), offset(&C()->OnNotify));

  // Stale values that the close must overwrite before notifying; log[1] is the 304 entry, and its
  // snapshot shows 0 and an empty value.
  C()->ResultCode = 77;
  C()->ResultValue = "stale";
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  C()->CloseForm();
  ASSERT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 304}));
  // the form's result is 0 and Unassigned; both are in the fields when 304 arrives
  EXPECT_EQ(shell_.log[1].resultCode, 0);
  EXPECT_TRUE(shell_.log[1].resultValue.IsEmpty());
}

// Counts the references the module takes on the shell's service object.
class TServices : public IDispatchObject {
 public:
  // Release only decrements, so the stack object is never freed and refs shows the balance: one
  // for ShellServices, one more while the form holds its copy.
  void AddRef() noexcept override { ++refs; }
  void Release() noexcept override { --refs; }
  std::string DispatchName() const override { return "VantaWorkCenter.Manager"; }
  Variant Invoke(std::string_view, InvokeKind, std::span<Variant>) override { return {}; }
  int refs = 0;
};

TEST_F(HostShell, OpenHandsTheServiceObjectToTheForm) {
  TServices services;
  C()->ShellServices = Variant(&services);
  EXPECT_EQ(services.refs, 1);
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  EXPECT_EQ(services.refs, 2) << "the form holds a copy";
  C()->CloseForm();
  EXPECT_EQ(services.refs, 1);
  C()->ShellServices = Variant();
  EXPECT_EQ(services.refs, 0);
}

TEST_F(HostShell, OneOpenShowHideCloseCycleInOrder) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  C()->SetVisible(1);
  C()->SetVisible(0);
  C()->CloseForm();
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 272, 288, 304}));
  for (const auto& n : shell_.log) EXPECT_EQ(n.sender, C());
}

TEST_F(HostShell, SecondOpenIsRefusedWithoutChainingTwice) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  // The refused second open leaves a single 256 in the log, so the form is neither initialised nor
  // chained a second time.
  EXPECT_EQ(C()->Open(OpenParams()), -1);
  C()->SetVisible(1);
  C()->SetVisible(0);
  C()->CloseForm();
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 272, 288, 304}));
}

TEST_F(HostShell, OpenAfterCloseCreatesAFreshForm) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  C()->CloseForm();
  // After a close, a new Open returns 0 again and raises a second 256.
  EXPECT_EQ(C()->Open(OpenParams()), 0) << "a fresh form initialises again";
  EXPECT_FALSE(C()->IsClosed());
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 304, 256}));
}

TEST_F(HostShell, DestroyingTheControllerFreesTheFormFirst) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  // Resetting the controller with a form open closes the form first, raising 304 after the 256
  // from Open.
  controller_.reset();
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 304}));
}

TEST_F(HostShell, OpenWithoutTheFifthElementFails) {
  EXPECT_EQ(C()->Open(Variant::ArrayOf({"DS", "A01", "DEMO", 4711})), -1);
  Variant identity;
  // Open created the form before rejecting the four elements, and the form stays; element 0 of the
  // identity is empty because the parameters were never stored.
  EXPECT_EQ(C()->GetIdentity(identity), 0) << "the form stays until it is closed";
  EXPECT_EQ(identity[0].AsString(), "") << "the parameters were not taken";
}

TEST_F(HostShell, ModalRunShowsHidesAndStoresTheResult) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  Variant modal;
  // The modal run shows and then hides, raising 272 and 288, but no 304: the form stays open
  // afterwards.
  C()->ShowModal(modal);
  EXPECT_EQ(modal.Type(), VarType::Integer);
  EXPECT_EQ(modal.AsInteger(), 2) << "the headless user cancels unless scripted";
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256, 272, 288}));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t LE32(const std::string& s, size_t at) {
  std::uint32_t v = 0;
  // Bytes are assembled from the highest address down, so bytes 30 03 00 00 give 0x330, which is
  // 816.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST_F(HostShell, Commands) {
  ASSERT_EQ(C()->Open(OpenParams()), 0);
  std::string dir = testing::TempDir();
  Variant keys = Variant::ArrayOf({"QC01", "20240301001"});
  struct CommandCase {
    const char* name;
    std::int32_t code;
    Variant args;
    std::int32_t expected;
    // A Letter sheet is 8.5 inches wide, so 96 dpi gives 816 pixels and 200 dpi gives 1700.
    int dpiWidth;  // the written page's width in pixels, 0 for no file
  };
  // a voucher page is half a Letter sheet, as wide as the sheet
  const CommandCase cases[] = {
      {"5 without a document type on the form", 5, Variant::ArrayOf({false}), -1, 0},
      {"6 preview a named document", 6, Variant::ArrayOf({true, keys}), 0, 0},
      {"6 a document type the server does not know", 6,
       Variant::ArrayOf({true, Variant::ArrayOf({"ZZ99", "1"})}), -1, 0},
      {"11 without element 3: 96 dpi", 11, Variant::ArrayOf({keys, 0, dir + "c96_"}), 0, 816},
      {"11 with 200 dpi and element 4", 11,
       Variant::ArrayOf({keys, 0, dir + "c200_", 200, "extra"}), 0, 1700},
      {"11 unreadable resolution: 96 dpi", 11, Variant::ArrayOf({keys, 0, dir + "cx_", "abc"}), 0,
       816},
      {"11 an empty element 3: 96 dpi", 11,
       Variant::ArrayOf({keys, 0, dir + "ce_", Variant(), "extra"}), 0, 816},
      {"11 a resolution below 1 counts as 96", 11, Variant::ArrayOf({keys, 0, dir + "cneg_", -5}),
       0, 816},
      {"7 is no command", 7, Variant::ArrayOf({true}), -1, 0},
  };
  // An unreadable, empty or below-1 resolution falls back to 96 dpi and an 816-pixel width;
  // element 4 does not change the result.
  for (const auto& c : cases) {
    EXPECT_EQ(C()->ExecuteCommand(c.code, c.args), c.expected) << c.name;
    if (c.dpiWidth == 0) continue;
    // The file name is the prefix passed as element 2, followed by page number 1 and .bmp.
    std::string bmp = ReadFile(c.args[2].AsString() + "1.bmp");
    // 54 bytes are the 14-byte BMP file header plus the 40-byte info header; the width is the
    // little-endian 32-bit value at offset 18.
    ASSERT_GT(bmp.size(), 54u) << c.name;
    EXPECT_EQ(bmp.substr(0, 2), "BM") << c.name;
    EXPECT_EQ(LE32(bmp, 18), static_cast<std::uint32_t>(c.dpiWidth)) << c.name;
  }
  // Element 1 set to 3 writes a PDF instead of a bitmap, checked by its %PDF- signature.
  ASSERT_EQ(C()->ExecuteCommand(11, Variant::ArrayOf({keys, 3, dir + "pdf_"})), 0);
  EXPECT_EQ(ReadFile(dir + "pdf_1.pdf").substr(0, 5), "%PDF-");
  // The only code is the 256 from Open.
  EXPECT_EQ(shell_.Codes(), (std::vector<std::int32_t>{256})) << "commands raise no notification";
}

TEST(ModuleEntry, EveryCallCreatesANewController) {
  TGetControllerFunc getController = LoadGetController("QCPR31C.so");
  // Each unique_ptr owns its own controller, and both are deleted at the end of the test.
  std::unique_ptr<TDLLBaseController> a(getController());
  std::unique_ptr<TDLLBaseController> b(getController());
  EXPECT_NE(a.get(), b.get());
}

TEST(ModuleEntry, UnregisteredClassesRaiseTheInternalError) {
  try {
    // Loading and calling happen in one expression; the exception escapes GetController itself
    // with the exact text asserted.
    LoadGetController("qc_module_without_controller.so")();
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "NVT DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
  }
  std::unique_ptr<TDLLBaseController> c(LoadGetController("qc_module_without_form.so")());
  try {
    c->Open(OpenParams());
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "NVT DLL Internal Error :\rNot Assign \"frmVRBaseOptClass\" varible");
  }
  // An Open that fails for lack of a form class leaves the controller closed.
  EXPECT_TRUE(c->IsClosed());
}

TEST(ModuleEntry, ExportsGetControllerOnly) {
  std::string command = "nm -D --defined-only '" + ModuleFile("QCPR31C.so") + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::string text(line);
    // The symbol is the last space-separated token of each nm line; the erase then strips the line
    // ending.
    std::string name = text.substr(text.find_last_of(' ') + 1);
    name.erase(name.find_last_not_of("\r\n") + 1);
    symbols.push_back(name);
  }
  EXPECT_EQ(symbols, (std::vector<std::string>{"GetController"}));
}

}  // namespace
}  // namespace nv
