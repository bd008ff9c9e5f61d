// The edit area as accessibility tools see it: an editable multi-line text whose characters are the
// document's characters as a screen reader reads them (AccessibleText), each line break one "\n".
#pragma once

// Makes every MemoView an accessible editable text, in the application object made last: call it
// after making one.
void InstallMemoAccessibility();
