/*
 * Serves an in-memory automation model to COM clients as IDispatch objects, and registers it as
 * the running "Excel.Application". GetIDsOfNames hands out member identifiers from one table
 * shared by every Dispatch object. Invoke turns the COM arguments into model Variants, records the
 * call in the shared DispatchLog and passes it to the model object. It then turns the answer back
 * into a VARIANT, wrapping each returned object in a new Dispatch. The log also steers faults: a
 * countdown of refused calls and a set of names to reject. RunningObject keeps one Dispatch in the
 * running-object table until it is destroyed.
 */
#include "DispatchServer.h"

#include <atomic>
#include <map>

#include "base/Exception.h"

namespace kestrine::test {

namespace {

// Member names get identifiers in order of first use; the spelling is kept as asked, so the
// model sees exactly the name the client sent.
class NameTable {
 public:
  DISPID Id(const std::u16string& name) {
    // The id is computed before insertion, so the first name gets 1, the second 2, and a repeated
    // name returns its existing id. Names are compared exactly, so "Count" and "count" get
    // different ids.
    auto [it, added] = ids_.try_emplace(name, static_cast<DISPID>(ids_.size() + 1));
    if (added) names_[it->second] = name;
    return it->second;
  }
  const std::u16string* Name(DISPID id) const {
    auto it = names_.find(id);
    // An id never handed out gives null, which Invoke turns into DISP_E_MEMBERNOTFOUND.
    return it == names_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::u16string, DISPID> ids_;
  std::map<DISPID, std::u16string> names_;
};

Variant ToModel(const VARIANT& value);
void FromModel(const Variant& value, const std::shared_ptr<DispatchLog>& log, VARIANT* out);

// COM interfaces have no virtual destructor: the object deletes itself in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Dispatch final : public IDispatch {
 public:
  Dispatch(std::shared_ptr<AutomationObject> object, std::shared_ptr<DispatchLog> log)
      : object_(std::move(object)), log_(std::move(log)) {}
  virtual ~Dispatch() = default;

  const std::shared_ptr<AutomationObject>& Object() const { return object_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // Only IUnknown and IDispatch are offered; any other interface gets E_NOINTERFACE and a null
    // pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1, so the creator owns one reference; the object deletes itself when the
  // last one is released.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // No type information is offered, so clients can reach members only through GetIDsOfNames and
  // Invoke.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    // A refusal uses up one from the countdown before any name is looked up.
    if (Refused()) return log_->refusal;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      const std::u16string name(reinterpret_cast<const char16_t*>(names[i]));
      // A name in the log's unknown set gets DISPID_UNKNOWN and fails the whole call, but the
      // other names in the same call still get their ids.
      if (log_->unknownNames.count(name)) {
        ids[i] = DISPID_UNKNOWN;
        result = DISP_E_UNKNOWNNAME;
      } else {
        ids[i] = Names().Id(name);
      }
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* failure, UINT*) override {
    const std::u16string* name = Names().Name(id);
    // Unknown ids fail before the refusal countdown is checked, so they never use up a refusal.
    if (!name) return DISP_E_MEMBERNOTFOUND;
    if (Refused()) return log_->refusal;
    DispatchCall call{*name, flags, locale, {}, params ? params->cNamedArgs : 0, result != nullptr};
    std::vector<Variant> args;
    if (params) {
      // The types are kept in the order COM passes them, last argument first: for Cells(5, 2) the
      // first entry is the 2.
      for (UINT i = 0; i < params->cArgs; ++i) call.argTypes.push_back(V_VT(&params->rgvarg[i]));
      // Invoke gets them last to first.
      for (UINT i = params->cArgs; i > 0; --i) args.push_back(ToModel(params->rgvarg[i - 1]));
    }
    // The call is logged before the named-argument check, so a call that is rejected there still
    // shows in the log.
    log_->calls.push_back(call);
    // Only a property put names an argument: its new value.
    const bool put = (flags & DISPATCH_PROPERTYPUT) && call.namedArgs == 1 &&
                     params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    // Any other use of named arguments is rejected outright.
    if (call.namedArgs && !put) return DISP_E_NONAMEDARGS;
    try {
      // A put wins over the method flag. Flags holding both DISPATCH_METHOD and
      // DISPATCH_PROPERTYGET are treated as a method.
      const CallKind kind = put                         ? CallKind::PropertyPut
                            : (flags & DISPATCH_METHOD) ? CallKind::Method
                                                        : CallKind::PropertyGet;
      const Variant answer = object_->Invoke(*name, kind, args);
      // The answer is converted only when the client gave a result slot; otherwise it is dropped.
      if (result) FromModel(answer, log_, result);
      return S_OK;
    } catch (const Exception& e) {
      // Without an EXCEPINFO the client gets only DISP_E_EXCEPTION. An empty model message gives
      // an empty description.
      if (failure) {
        *failure = EXCEPINFO{};
        failure->bstrSource = SysAllocString(L"Kestrine test server");
        failure->bstrDescription =
            SysAllocStringLen(reinterpret_cast<const OLECHAR*>(e.Message().data()),
                              static_cast<UINT>(e.Message().size()));
        failure->scode = static_cast<SCODE>(0x800A03EC);  // what Excel reports for its errors
      }
      return DISP_E_EXCEPTION;
    }
  }

 private:
  bool Refused() {
    // Each refused call decrements the shared countdown, so a value of 4 refuses four calls and
    // answers the fifth. Every Dispatch that shares this log draws on the same count.
    if (log_->refuseCalls <= 0) return false;
    --log_->refuseCalls;
    return true;
  }

  // A function-local static, so ids stay valid across all Dispatch objects and tests for the life
  // of the process.
  static NameTable& Names() {
    static NameTable table;
    return table;
  }

  // Atomic because COM may call AddRef and Release from more than one thread.
  std::atomic<ULONG> references_{1};
  std::shared_ptr<AutomationObject> object_;
  std::shared_ptr<DispatchLog> log_;
};
#pragma GCC diagnostic pop

Variant ToModel(const VARIANT& value) {
  switch (V_VT(&value)) {
    case VT_I4:
      return Variant(static_cast<int>(V_I4(&value)));
    case VT_BSTR:
      // The length comes from SysStringLen, so embedded null characters are kept.
      return Variant(UnicodeString(reinterpret_cast<const char16_t*>(V_BSTR(&value)),
                                   SysStringLen(V_BSTR(&value))));
    case VT_ERROR:
      // An optional argument left out in the middle of the list.
      if (V_ERROR(&value) == DISP_E_PARAMNOTFOUND) return Variant::Missing();
      return Variant();
    case VT_DISPATCH:
      // Only this process's own Dispatch objects map back to their model object; any other
      // IDispatch reaches the model as empty.
      if (auto* own = dynamic_cast<Dispatch*>(V_DISPATCH(&value))) return Variant(own->Object());
      return Variant();
    default:
      // Anything else reaches the model as empty, which it rejects like Excel would.
      return Variant();
  }
}

void FromModel(const Variant& value, const std::shared_ptr<DispatchLog>& log, VARIANT* out) {
  VariantInit(out);
  // Types other than int, string and object leave the VT_EMPTY set by VariantInit.
  if (value.IsInt()) {
    V_VT(out) = VT_I4;
    V_I4(out) = value.ToInt();
  } else if (value.IsString()) {
    const UnicodeString text = value.ToString();
    V_VT(out) = VT_BSTR;
    V_BSTR(out) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                    static_cast<UINT>(text.size()));
  } else if (value.IsObject()) {
    V_VT(out) = VT_DISPATCH;
    // Each returned object gets a fresh wrapper sharing the log, whose initial reference passes to
    // the caller through out.
    V_DISPATCH(out) = MakeDispatch(value.ToObject(), log);
  }
}

}  // namespace

IDispatch* MakeDispatch(std::shared_ptr<AutomationObject> object,
                        std::shared_ptr<DispatchLog> log) {
  // The object comes back holding one reference, which the caller must release.
  return new Dispatch(std::move(object), std::move(log));
}

std::shared_ptr<AutomationObject> ApplicationOf(AutomationServer& server) {
  // The model is registered only long enough to fetch its application object, then revoked.
  server.Register();
  auto active = ::GetActiveObject(u"Excel.Application");
  server.Revoke();
  return active ? active->application : nullptr;
}

bool RegisterTestProgId(std::string& why) {
  wchar_t wanted[64] = {};
  // The braced GUID text is 38 characters plus a null, well inside the 64-character buffer.
  StringFromGUID2(kTestApplicationClassId, wanted, 64);
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Excel.Application\\CLSID", 0, nullptr, 0,
                                KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    why = "cannot write HKCR\\Excel.Application (error " + std::to_string(status) + ")";
    return false;
  }
  wchar_t present[64] = {};
  // The size is in bytes, as RegQueryValueExW expects.
  DWORD size = sizeof present;
  DWORD type = 0;
  status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(present), &size);
  bool ok = true;
  // A different, non-empty class id is left alone. A missing, unreadable or empty value is
  // overwritten, and a matching one is written again. The comparison ignores case.
  if (status == ERROR_SUCCESS && present[0] != L'\0' && lstrcmpiW(present, wanted) != 0) {
    why = "another Excel.Application class is registered here; not replacing it";
    ok = false;
  } else {
    // The byte count includes the terminating null that REG_SZ data carries.
    const DWORD bytes = static_cast<DWORD>((lstrlenW(wanted) + 1) * sizeof(wchar_t));
    status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wanted), bytes);
    if (status != ERROR_SUCCESS) {
      why = "cannot set HKCR\\Excel.Application\\CLSID (error " + std::to_string(status) + ")";
      ok = false;
    }
  }
  RegCloseKey(key);
  return ok;
}

RunningObject::RunningObject(IDispatch* dispatch) : dispatch_(dispatch) {
  // The object takes its own reference, so the caller may release its pointer right after
  // construction, as the tests do.
  dispatch_->AddRef();
  result_ =
      ::RegisterActiveObject(dispatch_, kTestApplicationClassId, ACTIVEOBJECT_STRONG, &cookie_);
  // A zero cookie marks a failed registration, so the destructor skips the revoke.
  if (FAILED(result_)) cookie_ = 0;
}

RunningObject::~RunningObject() {
  if (cookie_) ::RevokeActiveObject(cookie_, nullptr);
  // Clients holding proxies get errors from now on instead of keeping the object alive.
  CoDisconnectObject(dispatch_, 0);
  // Handles window messages already queued for this thread before the last reference is dropped.
  PumpMessages();
  dispatch_->Release();
}

void PumpMessages() {
  MSG msg;
  // Removes and dispatches only what is already queued; it never waits for new messages.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace kestrine::test
