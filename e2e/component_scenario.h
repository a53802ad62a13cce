#ifndef ZAPLINE_E2E_COMPONENT_SCENARIO_H_
#define ZAPLINE_E2E_COMPONENT_SCENARIO_H_

// How the test components behave in one run of the end-to-end suite,
// read from ZaplineTestComponents.scenario beside the DLL (the suite
// writes it before each run; no file means every default). One setting a
// line, lines beginning with # are comments:
//
//   register CLASS...     classes DllRegisterServer writes (default all
//                         four: RedRat2Connections RedRat2PortObject
//                         RedRat3Connections SignalDatabase)
//   ports N...            port numbers the RedRat2 connections report
//                         (default none)
//   count N               what GetCount answers instead of the number of
//                         ports
//   devices NAME...       the RedRat3 names GetDevice knows, separated by
//                         '|' (default: any name)
//   fail TYPE.OP CALL HRESULT DESCRIPTION
//                         the CALLth call of TYPE.OP (1 the first, * every
//                         one) answers HRESULT (hex) and leaves error
//                         information with DESCRIPTION (the rest of the
//                         line; - for none)
//   null TYPE.OP          the call succeeds and hands out a null pointer
//   noinfo TYPE           ISupportErrorInfo of TYPE answers S_FALSE
//   run TYPE HRESULT      objects of TYPE are runnable (IRunnableObject)
//                         and Run answers HRESULT
//
// TYPE is one of RedRat2Connections, RedRat2PortObject, RedRat2Port,
// RedRat3Connections, RedRat3Device, SignalDatabase; OP an operation name
// such as SendSignal. Lines the components cannot read are logged as
// "error ..." lines, which fail the suite.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com.h"

namespace e2e {

struct Failure {
  std::string operation;  // TYPE.OP
  int call = 0;           // 0: every call
  HRESULT hr = E_FAIL;
  bool has_info = false;
  std::wstring description;
};

class Scenario {
 public:
  // The scenario beside the DLL, read on first use.
  static Scenario& Current();

  bool Registers(const std::string& class_name) const;
  const std::vector<LONG>& Ports() const { return ports_; }
  LONG Count() const;
  bool KnowsDevice(const std::wstring& name) const;
  bool Null(const std::string& operation) const;
  bool NoInfo(const std::string& type) const;
  // Whether objects of `type` are runnable, and what Run answers.
  bool Runnable(const std::string& type, HRESULT* run_result) const;

  // Counts a call of `operation`; the failure it must answer, or null.
  const Failure* NextCall(const std::string& operation);

 private:
  void Read(const std::string& text);

  bool register_given_ = false;
  std::set<std::string> registered_;
  std::vector<LONG> ports_;
  bool count_given_ = false;
  LONG count_ = 0;
  bool devices_given_ = false;
  std::vector<std::wstring> devices_;
  std::vector<Failure> failures_;
  std::set<std::string> nulls_;
  std::set<std::string> noinfo_;
  std::map<std::string, HRESULT> runnable_;
  std::map<std::string, int> calls_;
};

}  // namespace e2e

#endif  // ZAPLINE_E2E_COMPONENT_SCENARIO_H_
