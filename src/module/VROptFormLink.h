#pragma once
// VROptFormLink: the voucher option form as the controller drives it. The form is a window of
// the voucher layer and knows nothing of the controller's contract; the link, a component the
// form owns, answers the contract for it and goes with the form.
#include <string>

#include "module/VROptionForm.h"
#include "voucher/options/VRBaseOptF.h"

namespace nv {

class TVROptFormLink : public TComponent, public IVROptionForm {
 public:
  // The modal result a headless modal run answers (the shell's scripted user sets it).
  static constexpr const char* kModalResultVariable = "BATON_MODAL_RESULT";

  explicit TVROptFormLink(TfrmVRBaseOpt& form);

  // A form of class T with no owner, and its link.
  template <class T>
  static IVROptionForm* Create() {
    return new TVROptFormLink(*nv::Create<T>(nullptr));
  }

  void Free() override { form_.Free(); }
  bool IsDestroying() const override { return form_.ComponentState().Contains(csDestroying); }
  TObject* Sender() override { return &form_; }

  void SetModulePath(const std::string& fileName) override { form_.SetModulePath(fileName); }
  void SetShellServices(const Variant& services) override { form_.SetShellServices(services); }
  bool Initialize(const Variant& params) override { return form_.Initialize(params); }

  bool Visible() const override { return form_.Visible(); }
  void SetVisible(bool visible) override { form_.SetVisible(visible); }
  TWindowState WindowState() const override { return form_.WindowState(); }
  void SetWindowState(TWindowState state) override { form_.SetWindowState(state); }
  TDLLWindowHandle Handle() override { return form_.Handle(); }
  int ShowModal() override;

  TOptFormEvent ShowHandler() const override { return form_.OnShow; }
  void SetShowHandler(TOptFormEvent handler) override { form_.OnShow = std::move(handler); }
  TOptFormEvent HideHandler() const override { return form_.OnHide; }
  void SetHideHandler(TOptFormEvent handler) override { form_.OnHide = std::move(handler); }
  TOptFormEvent DestroyHandler() const override { return form_.OnDestroy; }
  void SetDestroyHandler(TOptFormEvent handler) override { form_.OnDestroy = std::move(handler); }

  std::string VersionTag() const override { return form_.VersionTag(); }
  std::string UserID() const override { return form_.UserID(); }
  std::string CompanyCode() const override { return form_.CompanyCode(); }
  std::string ProgramCode() const override { return form_.ProgramCode(); }
  std::string ProgramName() const override { return form_.ProgramName(); }
  int ResultCode() const override { return form_.ResultCode(); }
  Variant ResultValue() const override { return form_.ResultValue(); }

  void ApplyHostCommand(const Variant& request) override { form_.ApplyHostCommand(request); }
  bool PrintFromConditions(bool preview) override { return form_.PrintFromConditions(preview); }
  bool PrintFromKeys(const Variant& keys, bool preview) override {
    return form_.PrintFromKeys(keys, preview);
  }
  bool ConvertFromKeys(const Variant& keys, int pictureType, const std::string& prefix,
                       const std::string& extra, int resolution) override {
    return form_.ConvertFromKeys(keys, pictureType, prefix, extra, resolution);
  }
  void EndDesign() override { form_.EndDesign(); }

 private:
  TfrmVRBaseOpt& form_;
};

}  // namespace nv
