// The backend-independent half of forms and the application object.
#include "Forms.h"

#include <cctype>
#include <exception>

#include "Dialogs.h"

TApplication* Application = nullptr;

std::string ExceptionDisplayText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + ".";
  return message;
}

std::string ApplicationTitleFromExeName(const std::filesystem::path& exe) {
  std::string title = exe.filename().string();
  title.resize(title.find('.') == std::string::npos ? title.size() : title.find('.'));
  for (std::size_t i = 1; i < title.size(); ++i)
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  return title;
}

void TForm::Close() {
  // No close query handler exists, so the query always agrees.
  TCloseAction action = caHide;
  if (OnClose)
    OnClose(this, action);
  if (action == caNone)
    return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TApplication::AdoptForm(TForm& form) {
  if (!mainForm_)
    mainForm_ = &form;
  form.CreateHandle();
}

void TApplication::DestroyForm(TForm& form) {
  if (mainForm_ == &form)
    mainForm_ = nullptr;
  DestroyComponent(form);
}

void TApplication::ShowException(const Exception& e) {
  MessageBoxText(ExceptionDisplayText(e.Message()), title_, MsgBox::IconError | MsgBox::Ok);
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowException(e);
  } catch (const std::exception& e) {
    MessageBoxText(std::string("Unexpected failure: ") + e.what(), title_, MsgBox::IconError);
  } catch (...) {
    MessageBoxText("Unexpected failure.", title_, MsgBox::IconError);
  }
}
