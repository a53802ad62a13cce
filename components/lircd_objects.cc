/*
 * Sends button presses by name through an lircd client, after checking the names against the
 * daemon's own lists. SetSignalDatabase must succeed first, since SendSignal refuses to work until
 * it has set the attached flag. A press then passes a stop check, a listing step when the remote
 * is new, a check of its button and the send itself. The remote, its button list and the names
 * already sent stay in the object between presses, so later presses reuse the lists and failure
 * messages can tell what went out.
 */
#include "components/lircd_objects.h"

#include <cerrno>

#include "ir/ir_signal.h"
#include "ir/sent_so_far.h"
#include "ir/transmitters/run_stop.h"
#include "ir/transmitters/same_lircd.h"
#include "text/escape.h"

namespace zapline::component {

namespace {

using ir::NameList;
using ir::TransmitError;
using ir::transmitters::IsLircdWord;
using ir::transmitters::LircdAddress;
using ir::transmitters::ParseLircdName;
using text::Quoted;
using text::Shown;

}  // namespace

LircdDevice::LircdDevice(
    std::unique_ptr<ir::transmitters::LircdClient> client,
    std::vector<std::string> run_buttons)
    : client_(std::move(client)), run_buttons_(std::move(run_buttons)) {}

HRESULT LircdDevice::SetSignalDatabase(ISignalDatabase* database) {
  if (!database)
    return Fail(E_POINTER, "SetSignalDatabase needs a signal database");
  return Guard([&] {
    ILircdDatabase* lircd = nullptr;
    BSTR source = nullptr;
    HRESULT hr = E_NOINTERFACE;
    if (SUCCEEDED(database->QueryInterface(
            ILircdDatabase::kIid, reinterpret_cast<void**>(&lircd))) &&
        lircd) {
      hr = lircd->GetSource(&source);
      lircd->Release();
    }
    const std::string name = Utf8(source);
    // SysFreeString accepts null, so a database without ILircdDatabase, which leaves source unset,
    // needs no branch here.
    SysFreeString(source);
    // Compared with S_OK, not tested with FAILED: S_FALSE is a success code, yet here it marks a
    // database loaded from a file.
    if (hr != S_OK)
      return Fail(
          E_INVALIDARG,
          client_->Name() + " sends only the remotes it has loaded itself, " +
              (hr == S_FALSE
                   ? "not those of the signal database " + Shown(name)
                             : std::string("not those of another signal "
                                           "database")) +
              ": set SignalDatabase=lircd (and give lircd the remote file: "
              "put it into /etc/lirc/lircd.conf.d/ and run \"systemctl "
              "restart lircd\")");
    LircdAddress named;
    // The plain name passes without an address comparison; any other name must parse and lead to
    // the same daemon as the client's address.
    if (name != ir::transmitters::kLircdName &&
        (!ParseLircdName(name, &named) ||
         !ir::transmitters::SameLircd(client_->Address(), named)))
      return Fail(E_INVALIDARG,
                  "SignalDatabase=" + Shown(name) + " names the remotes of " +
                      named.Describe() + ", but RedRat3Name sends through " +
                      client_->Name() +
                      ", which sends only its own: set SignalDatabase=lircd");
    attached_ = true;
    return S_OK;
  });
}

void LircdDevice::Prepare(const std::string& remote,
                          const std::string& first) {
  if (!IsLircdWord(remote))
    throw TransmitError("DeviceName " + Quoted(remote) +
                            " cannot name a remote of lircd: its names are "
                            "words without blanks or control characters",
                        EINVAL);
  // lircd finds remotes and buttons without regard to case.
  const NameList remotes = client_->Remotes();
  if (!remotes.HasCaseless(remote))
    throw TransmitError(
        client_->Name() + " has no remote " + Quoted(remote) +
            " (DeviceName): " +
            (remotes.Empty()
                 ? std::string("it has loaded none; put remote files into "
                               "/etc/lirc/lircd.conf.d/ and run "
                               "\"systemctl restart lircd\"")
                 : "it has " + remotes.Listing()),
        EINVAL);
  // Assigned before remote_: if this listing throws, remote_ keeps its old value and the next
  // press prepares again. CheckButton reads both, so they precede the loop.
  buttons_ = client_->Buttons(remote);
  remote_ = remote;
  // With run buttons KEY_1,KEY_2 a first press of KEY_1 checks both, while one of KEY_2 leaves the
  // list alone and gets only SendSignal's own check. The empty test must come first, as front()
  // needs an element.
  if (!run_buttons_.empty() && run_buttons_.front() == first)
    for (const std::string& button : run_buttons_) CheckButton(button);
}

void LircdDevice::CheckButton(const std::string& button) const {
  if (button.empty())
    throw TransmitError("an empty button (two commas in a row?) cannot be "
                        "sent through lircd: name one of remote " +
                            Quoted(remote_) + "'s buttons",
                        EINVAL);
  if (!IsLircdWord(button))
    throw TransmitError("button " + Quoted(button) +
                            " cannot be sent through lircd: its button "
                            "names are words without blanks or control "
                            "characters",
                        EINVAL);
  if (!buttons_.HasCaseless(button))
    throw TransmitError("remote " + Quoted(remote_) + " of " +
                            client_->Name() + " has no button " +
                            Quoted(button) + ": it has " + buttons_.Listing(),
                        EINVAL);
}

std::string LircdDevice::WhatWasSent(const std::string* maybe) const {
  if (!maybe) return ir::SentSoFar(sent_);
  return "; " + Quoted(*maybe) +
         " may have been sent (lircd had taken its SEND_ONCE)" +
         (sent_.empty() ? ", nothing before it" : ir::SentSoFar(sent_));
}

HRESULT LircdDevice::SendSignal(BSTR device, BSTR signal) {
  return Guard([&] {
    if (!attached_)
      return Fail(E_UNEXPECTED, "no signal database is attached to " +
                                    client_->Name() +
                                    ": call SetSignalDatabase with lircd's "
                                    "remotes (SignalDatabase=lircd) first");
    const std::string remote = Utf8(device);
    const std::string button = Utf8(signal);
    if (const int stop = ir::transmitters::PendingStop())
      throw ir::transmitters::RunStopped(
          std::string("the run was stopped by ") +
              ir::transmitters::StopSignalName(stop) + WhatWasSent(nullptr),
          stop);
    bool pressing = false;
    try {
      // An empty DeviceName equals the initial remote_, so without the empty() test it would skip
      // Prepare. The comparison is exact: another spelling in case lists again.
      if (remote_.empty() || remote != remote_) Prepare(remote, button);
      CheckButton(button);
      // Set only now, so that an answer lost during Prepare's listings is not reported as a button
      // that may have been sent.
      pressing = true;
      client_->SendOnce(remote, button);
    } catch (const TransmitError& error) {
      // The client's texts hold no NUL (what the daemon said is escaped),
      // so what() is the whole of it.
      const bool lost =
          pressing &&
          dynamic_cast<const ir::transmitters::LircdAnswerLost*>(&error);
      throw TransmitError(error.what() + WhatWasSent(lost ? &button : nullptr),
                          error.OsError());
    }
    // Reached only when SendOnce returned, so a lost press appears as "may have been sent" and not
    // in this list. Repeated buttons are kept, in order.
    sent_.push_back(button);
    return S_OK;
  });
}

}  // namespace zapline::component
