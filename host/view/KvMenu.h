// A popup menu of a view over the window system's menu handle, and the menu records views
// describe their items with: (label resource, command, flags, 0). The record (32852, 0, 4, 0)
// is a separator. An item's id is its command number; one command may stand in the menu
// more than once.
#pragma once

#include "platform/win/WinDefs.h"

#include <map>
#include <string>
#include <vector>

struct KvMenuRecord {
    int labelResource;
    int command;
    int flags;
    int reserved;
};

class KvMenu {
public:
    static constexpr int kSeparatorResource = 32852;
    static constexpr int kSeparatorFlag = 4;
    static constexpr KvMenuRecord kSeparator{kSeparatorResource, 0, kSeparatorFlag, 0};

    // A new, owned popup menu.
    KvMenu();
    // A menu over an existing handle; with `owned` false the handle is never destroyed.
    KvMenu(HMENU handle, bool owned);
    KvMenu(const KvMenu&) = delete;
    KvMenu& operator=(const KvMenu&) = delete;
    virtual ~KvMenu();

    HMENU Handle() const noexcept { return handle_; }
    // Gives the handle up to a new owner (a host that took the menu).
    virtual HMENU Detach() noexcept;

    // Appends the records' items, each with its label's text (or the command's number while
    // it has no text yet); a separator record appends a separator.
    void Add(const KvMenuRecord& record, const std::string& text = std::string());
    void AddSeparator();

    // Item ids in menu order (0 for separators).
    std::vector<int> Ids() const;
    // The label resource an item was added with (0 for none).
    int LabelOf(int id) const;
    int FlagsOf(int id) const;

    // These three change every item that runs command `id`, in submenus too.
    void SetText(int id, const std::string& text);
    void Check(int id, bool checked);
    void Enable(int id, bool enabled);
    // These read the first item that runs command `id`.
    std::string Text(int id) const;
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;

private:
    HMENU handle_;
    bool owned_;
    std::map<int, KvMenuRecord> records_;
};
