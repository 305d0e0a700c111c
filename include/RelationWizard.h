#pragma once
// The suite's relation wizard ("RelationWizard.dll" in C_NVBIN): completes a format form's
// SQL builder with the relations defined for the form's class, read through the data set
// (remote server and provider set by the caller), marks the fields the form's components
// already show, and builds the builder's extended texts.
namespace nv {
class TForm;
class TVRSQLBuilder;
class TClientDataSet;
}  // namespace nv

extern "C" void GetSQLFixed(nv::TForm* formatForm, nv::TVRSQLBuilder* builder,
                            nv::TClientDataSet* dataSet);
