#include "FaxApplication.h"

#include "FaxConfig.h"
#include "FaxSpool.h"

namespace nv::fax {

namespace {
const std::string kName = kFaxProgID;

// One fax on its way: the server it is connected to and the pages added so far.
class TFaxJobObject : public TDispatchObject<TFaxJobObject> {
 public:
  explicit TFaxJobObject(std::string configFile) : configFile_(std::move(configFile)) {}
  std::string DispatchName() const override { return kName + ".Job"; }
  static const TDispatchTable<TFaxJobObject>& DispatchTable() {
    static const auto table =
        TDispatchTable<TFaxJobObject>()
            .Method("ConnectFaxServer", &TFaxJobObject::ConnectFaxServer)
            .Method("AddFaxFile", &TFaxJobObject::AddFaxFile)
            .Method("SendFax", &TFaxJobObject::SendFax)
            .Method("DisconnectFaxServer", &TFaxJobObject::DisconnectFaxServer)
            .Property("PageCount",
                      [](TFaxJobObject& self, TDispatchArgs&) {
                        return Variant(int(self.job_.Pages.size()));
                      })
            .Property("LastError",
                      [](TFaxJobObject& self, TDispatchArgs&) { return Variant(self.lastError_); })
            .Property("LastJobFile", [](TFaxJobObject& self, TDispatchArgs&) {
              return Variant(self.lastJobFile_);
            });
    return table;
  }

  // False, with the reason in LastError, for an unknown server, one that refuses the
  // connection, or one without a spool folder.
  Variant ConnectFaxServer(TDispatchArgs& args) {
    args.ExpectCount(1);
    Disconnect();
    std::string address = args.Text(1);
    std::vector<TFaxServer> servers = ReadFaxServerFile(configFile_);
    const TFaxServer* server = FindFaxServer(servers, address);
    if (server == nullptr) return Refused("no fax server \"" + address + "\" in " + configFile_);
    if (server->Refuses)
      return Refused("the fax server \"" + address + "\" refuses the connection");
    if (server->Spool.empty())
      return Refused("the fax server \"" + address + "\" has no spool folder in " + configFile_);
    spool_ = server->Spool;
    lastError_.clear();
    return true;
  }

  // The page picture is read at once, so a file that cannot be faxed fails here, by name.
  Variant AddFaxFile(TDispatchArgs& args) {
    args.ExpectCount(1);
    RequireConnection(args);
    try {
      job_.Pages.push_back(MakeFaxPage(ReadPagePicture(args.Text(1))));
    } catch (const EFaxError& e) {
      throw EOleError(args.Where() + ": " + e.Message());
    }
    return true;
  }

  // SendFax(number, recipient, user, text): the job goes to the spool folder; the pages are
  // then cleared for the next fax over the same connection.
  Variant SendFax(TDispatchArgs& args) {
    args.ExpectCount(3, 4);
    RequireConnection(args);
    job_.Number = Trim(args.Text(1));
    if (job_.Number.find_first_of("0123456789") == std::string::npos)
      args.Fail(1, "no fax number: \"" + job_.Number + "\"");
    if (job_.Pages.empty()) throw EOleError(args.Where() + ": no pages were added");
    job_.Recipient = args.Text(2);
    job_.User = args.Text(3);
    job_.Text = args.Has(4) ? args.Text(4) : std::string();
    try {
      lastJobFile_ = SpoolFaxJob(spool_, job_);
    } catch (const EFaxError& e) {
      throw EOleError(args.Where() + ": " + e.Message());
    }
    job_ = TFaxJob{};
    return true;
  }

  Variant DisconnectFaxServer(TDispatchArgs& args) {
    args.ExpectCount(0);
    Disconnect();
    return true;
  }

 private:
  void Disconnect() {
    spool_.clear();
    job_ = TFaxJob{};
  }
  Variant Refused(std::string why) {
    lastError_ = std::move(why);
    return false;
  }
  void RequireConnection(TDispatchArgs& args) const {
    if (spool_.empty()) throw EOleError(args.Where() + ": not connected to a fax server");
  }

  std::string configFile_;
  std::string spool_;  // of the connected server; "" when not connected
  TFaxJob job_;
  std::string lastError_;
  std::string lastJobFile_;
};

class TFaxApplication : public TDispatchObject<TFaxApplication> {
 public:
  explicit TFaxApplication(std::string configFile)
      : configFile_(std::move(configFile)), servers_(ReadFaxServerFile(configFile_)) {}
  std::string DispatchName() const override { return kName; }
  static const TDispatchTable<TFaxApplication>& DispatchTable() {
    static const auto table =
        TDispatchTable<TFaxApplication>()
            .Method("RefreshFaxServerInfo", &TFaxApplication::RefreshFaxServerInfo)
            .Method("FaxServerCount", &TFaxApplication::FaxServerCount)
            .Method("GetFaxServerInfo", &TFaxApplication::GetFaxServerInfo)
            .Method("SendFax", &TFaxApplication::SendFax);
    return table;
  }

  Variant RefreshFaxServerInfo(TDispatchArgs& args) {
    args.ExpectCount(0);
    servers_ = ReadFaxServerFile(configFile_);
    return true;
  }
  Variant FaxServerCount(TDispatchArgs& args) {
    args.ExpectCount(0);
    return int(servers_.size());
  }
  // GetFaxServerInfo(index, var name, var address): false for an index beyond the list.
  Variant GetFaxServerInfo(TDispatchArgs& args) {
    args.ExpectCount(3);
    int index = args.Integer(1);
    if (index < 0 || index >= int(servers_.size())) return false;
    args.Ref(2) = servers_[std::size_t(index)].Name;
    args.Ref(3) = servers_[std::size_t(index)].Address;
    return true;
  }
  Variant SendFax(TDispatchArgs& args) {
    args.ExpectCount(0);
    return MakeDispatch<TFaxJobObject>(configFile_);
  }

 private:
  std::string configFile_;
  std::vector<TFaxServer> servers_;
};
}  // namespace

IDispatchObject* CreateFaxApplication(std::string configFile) {
  return new TFaxApplication(std::move(configFile));
}

}  // namespace nv::fax
