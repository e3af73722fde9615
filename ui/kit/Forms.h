#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snv {

class TSplashForm;
class TMainForm;
class TColorPickerForm;
class TTagForm;
class TWAVImportParams;
class TAnalysisOptionsForm;
class TMessagesForm;
class TFFTForm;
class TSpectrogramForm;
class TUserOptionsForm;
class TChangePhoneName;
class TSelectPhoneForm;
class TUserWeightingsForm;
class TBandsTimeForm;
class TEnergyTimeForm;
class TSpectrogram2Form;
class TToolsForm;

// The program's windows, one reference each; a reference is set while its
// window exists.  The program's entry owns the one set and hands it to the
// windows through its services.  The splash window is owned by the program's
// start-up, every other window by the form registry.
struct TForms {
    TSplashForm* SplashForm = nullptr;
    TMainForm* MainForm = nullptr;
    TColorPickerForm* ColorPickerForm = nullptr;
    TTagForm* TagForm = nullptr;
    TWAVImportParams* WAVImportParams = nullptr;
    TAnalysisOptionsForm* AnalysisOptionsForm = nullptr;
    TMessagesForm* MessagesForm = nullptr;
    TFFTForm* FFTForm = nullptr;
    TSpectrogramForm* SpectrogramForm = nullptr;
    TUserOptionsForm* UserOptionsForm = nullptr;
    TChangePhoneName* ChangePhoneName = nullptr;
    TSelectPhoneForm* SelectPhoneForm = nullptr;
    TUserWeightingsForm* UserWeightingsForm = nullptr;
    TBandsTimeForm* BandsTimeForm = nullptr;
    TEnergyTimeForm* EnergyTimeForm = nullptr;
    TSpectrogram2Form* Spectrogram2Form = nullptr;
    TToolsForm* ToolsForm = nullptr;
};

// The windows to create at start-up, in the order listed.  Listing creates
// nothing; createAll creates each listed window once, the first (the main
// window) without an owner and every later one owned by it, so dialogs centre
// on the main window.  The windows live until destroyAll (or the registry's
// end) destroys them in the reverse order and clears their references.
class TFormRegistry {
public:
    TFormRegistry() = default;
    ~TFormRegistry();
    TFormRegistry(const TFormRegistry&) = delete;
    TFormRegistry& operator=(const TFormRegistry&) = delete;

    // TForm is constructed from its owner (a QWidget*, nullptr for the first)
    // and then the arguments given, which must outlive the window.
    template <typename TForm, typename... TArgs>
    void add(std::string name, TForm*& reference, TArgs&... args)
    {
        entries_.push_back(TEntry{
            std::move(name),
            [&reference, &args...](QWidget* owner) -> std::unique_ptr<QWidget> {
                auto form = std::make_unique<TForm>(owner, args...);
                reference = form.get();
                return form;
            },
            [&reference] { reference = nullptr; }});
    }

    // A window the program lists but does not build yet: it keeps its place
    // in the list and creation passes it by.
    void addPlaceholder(std::string name);

    std::vector<std::string> names() const;
    // The listed windows that are no placeholders, in list order.
    std::vector<std::string> builtNames() const;
    void createAll();
    void destroyAll();
    bool created() const { return !created_.empty(); }

private:
    struct TEntry {
        std::string name;
        std::function<std::unique_ptr<QWidget>(QWidget*)> create;
        std::function<void()> forget;
    };
    std::vector<TEntry> entries_;
    std::vector<std::unique_ptr<QWidget>> created_; // in creation order
};

} // namespace snv
