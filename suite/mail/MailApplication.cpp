/*
 * Exposes mail sending as a chain of automation objects. GetNamespace("MAPI") yields a namespace,
 * whose GetDefaultFolder yields a folder, whose Items.Add yields a mail item; each level only
 * passes the settings source down. A mail item and its Attachments object share one TDraft, so
 * attachments added through either reach the same message. Send calls the settings source at that
 * moment, converts the draft's texts from the system code page to UTF-8, builds the message and
 * hands it to SendMail.
 */
#include "MailApplication.h"

#include <memory>

#include "MimeMessage.h"
#include "SmtpClient.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileUtils.h"

namespace nv::mail {

namespace {
const std::string kName = kMailProgID;

// What a mail item holds until it is sent; the item and its attachment list share it.
struct TDraft {
  TMailSettingsSource settings;
  std::string to, subject, body;  // system code page
  std::vector<TMailAttachment> attachments;
  // Set only after a delivery that raised nothing; from then on Send refuses the item.
  bool sent = false;
};
using TDraftPtr = std::shared_ptr<TDraft>;

class TAttachments : public TDispatchObject<TAttachments> {
 public:
  explicit TAttachments(TDraftPtr draft) : draft_(std::move(draft)) {}
  std::string DispatchName() const override { return kName + ".Attachments"; }
  static const TDispatchTable<TAttachments>& DispatchTable() {
    static const auto table = TDispatchTable<TAttachments>()
                                  .Method("Add", &TAttachments::Add)
                                  .Property("Count", &TAttachments::Count);
    return table;
  }

  // Add(Source [, Type, Position, DisplayName]): the file is read now, so it may be deleted
  // before the item is sent.
  Variant Add(TDispatchArgs& args) {
    args.ExpectCount(1, 4);
    std::string file = args.Text(1);
    TMailAttachment attachment;
    // The message says whether the file is missing or merely unreadable.
    if (!ReadWholeFile(file, attachment.Bytes))
      args.Fail(1, (FileExists(file) ? "cannot read " : "file not found: ") + file);
    // The shown name defaults to the source's file name without its folder. Like the other texts,
    // it is converted from the system code page to UTF-8.
    std::string shown = args.Has(4) ? args.Text(4) : ExtractFileName(file);
    attachment.FileName = AnsiToUtf8(shown);
    draft_->attachments.push_back(std::move(attachment));
    return {};
  }
  Variant Count(TDispatchArgs&) { return static_cast<int>(draft_->attachments.size()); }

 private:
  TDraftPtr draft_;
};

class TMailItem : public TDispatchObject<TMailItem> {
 public:
  // The attachment object is made once, over the same draft, so each read of Attachments returns
  // the object stored here.
  explicit TMailItem(TMailSettingsSource settings) : draft_(std::make_shared<TDraft>()) {
    draft_->settings = std::move(settings);
    attachments_ = MakeDispatch<TAttachments>(draft_);
  }
  std::string DispatchName() const override { return kName + ".MailItem"; }
  static const TDispatchTable<TMailItem>& DispatchTable() {
    static const auto table =
        TDispatchTable<TMailItem>()
            .Property("To", Getter(&TDraft::to), Setter(&TDraft::to))
            .Property("Subject", Getter(&TDraft::subject), Setter(&TDraft::subject))
            .Property("Body", Getter(&TDraft::body), Setter(&TDraft::body))
            .Property("Attachments",
                      [](TMailItem& self, TDispatchArgs&) { return self.attachments_; })
            .Property("Sent",
                      [](TMailItem& self, TDispatchArgs&) { return Variant(self.draft_->sent); })
            .Method("Send", &TMailItem::Send);
    return table;
  }

  Variant Send(TDispatchArgs& args) {
    args.ExpectCount(0);
    // Checked before delivery so a sent item is not delivered twice. A failed delivery leaves sent
    // false, so Send may be called again.
    if (draft_->sent) throw EOleError(args.Where() + ": the item has been sent already");
    try {
      Deliver();
    } catch (const EMailError& e) {
      // Mail errors become automation errors prefixed with the call's location.
      throw EOleError(args.Where() + ": " + e.Message());
    }
    draft_->sent = true;
    return {};
  }

 private:
  using TField = std::string TDraft::*;
  // Getter and Setter bind a pointer to one TDraft string member, so To, Subject and Body share
  // one pair of lambdas. The setter turns any value into text with VarToStr.
  static TDispatchTable<TMailItem>::Handler Getter(TField field) {
    return [field](TMailItem& self, TDispatchArgs&) { return Variant(self.draft_.get()->*field); };
  }
  static TDispatchTable<TMailItem>::PutHandler Setter(TField field) {
    return [field](TMailItem& self, TDispatchArgs&, const Variant& value) {
      self.draft_.get()->*field = VarToStr(value);
    };
  }

  void Deliver() {
    // The settings source is called at send time, not when the item was made.
    TMailSettings settings = draft_->settings();
    if (settings.Server.empty())
      throw EMailError("no mail server is configured ([Mail] Server in " + settings.IniFile + ")");
    std::vector<TMailbox> senders = ParseMailboxes(AnsiToUtf8(settings.Sender));
    // Exactly one sender address is required; none or several are refused.
    if (senders.size() != 1)
      throw EMailError("[Mail] Sender in " + settings.IniFile + " must name one address");
    TMailMessage message;
    message.From = senders[0];
    message.To = ParseMailboxes(AnsiToUtf8(draft_->to));
    // To is parsed as a mailbox list, and an empty result stops the send before SendMail is
    // reached.
    if (message.To.empty()) throw EMailError("the item has no recipient");
    message.Subject = AnsiToUtf8(draft_->subject);
    message.Body = AnsiToUtf8(draft_->body);
    message.Attachments = draft_->attachments;
    message.Date = std::time(nullptr);
    // The envelope gets the bare addresses of To, while BuildMessage receives the whole message
    // with its mailboxes.
    std::vector<std::string> to;
    for (const TMailbox& box : message.To) to.push_back(box.Address);
    SendMail(settings, message.From.Address, to, BuildMessage(message));
  }

  TDraftPtr draft_;
  Variant attachments_;
};

class TItems : public TDispatchObject<TItems> {
 public:
  explicit TItems(TMailSettingsSource settings) : settings_(std::move(settings)) {}
  std::string DispatchName() const override { return kName + ".Items"; }
  static const TDispatchTable<TItems>& DispatchTable() {
    static const auto table = TDispatchTable<TItems>().Method("Add", &TItems::Add);
    return table;
  }
  // Add([Type]): every folder's new item is a mail item.
  Variant Add(TDispatchArgs& args) {
    args.ExpectCount(0, 1);
    // The optional Type is not checked, and each call returns a mail item with its own empty
    // draft.
    return MakeDispatch<TMailItem>(settings_);
  }

 private:
  TMailSettingsSource settings_;
};

class TFolder : public TDispatchObject<TFolder> {
 public:
  explicit TFolder(TMailSettingsSource settings)
      : items_(MakeDispatch<TItems>(std::move(settings))) {}
  std::string DispatchName() const override { return kName + ".MAPIFolder"; }
  static const TDispatchTable<TFolder>& DispatchTable() {
    static const auto table = TDispatchTable<TFolder>().Property(
        "Items", [](TFolder& self, TDispatchArgs&) { return self.items_; });
    return table;
  }

 private:
  Variant items_;
};

class TNameSpace : public TDispatchObject<TNameSpace> {
 public:
  explicit TNameSpace(TMailSettingsSource settings) : settings_(std::move(settings)) {}
  std::string DispatchName() const override { return kName + ".NameSpace"; }
  static const TDispatchTable<TNameSpace>& DispatchTable() {
    static const auto table =
        TDispatchTable<TNameSpace>().Method("GetDefaultFolder", &TNameSpace::GetDefaultFolder);
    return table;
  }
  // Inbox (6), outbox (4), drafts (16)...: items added anywhere are sent the same way.
  Variant GetDefaultFolder(TDispatchArgs& args) {
    args.ExpectCount(1);
    // Integer only checks that the argument is a number; its value chooses nothing.
    args.Integer(1);
    return MakeDispatch<TFolder>(settings_);
  }

 private:
  TMailSettingsSource settings_;
};

class TMailApplication : public TDispatchObject<TMailApplication> {
 public:
  explicit TMailApplication(TMailSettingsSource settings) : settings_(std::move(settings)) {}
  std::string DispatchName() const override { return kName; }
  static const TDispatchTable<TMailApplication>& DispatchTable() {
    static const auto table =
        TDispatchTable<TMailApplication>().Method("GetNamespace", &TMailApplication::GetNamespace);
    return table;
  }
  Variant GetNamespace(TDispatchArgs& args) {
    args.ExpectCount(1);
    std::string type = args.Text(1);
    if (!SameText(type, "MAPI")) args.Fail(1, "expected \"MAPI\", got \"" + type + "\"");
    return MakeDispatch<TNameSpace>(settings_);
  }

 private:
  TMailSettingsSource settings_;
};
}  // namespace

TMailSettings ClientMailSettings() {
  // Reads the client's ini file on each call, so every Send that uses this source sees the file as
  // it is then.
  return ReadMailSettings(ClientIniFile());
}

IDispatchObject* CreateMailApplication(TMailSettingsSource settings) {
  return new TMailApplication(std::move(settings));
}

}  // namespace nv::mail
