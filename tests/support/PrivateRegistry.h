#pragma once

// For the tests on Windows: the current user's registry, as this process sees it, is a key of its
// own under HKEY_CURRENT_USER\Software\Folioscope tests, removed with what it holds when the tests
// end. So no test reads or writes the user's own settings.

#include <string>

#include <windows.h>

class PrivateRegistry
{
public:
    PrivateRegistry()
        : m_name(std::wstring(kParent) + L"\\" + std::to_wstring(::GetCurrentProcessId()))
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                nullptr, &m_key, nullptr)
            == ERROR_SUCCESS)
            ::RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
    }
    ~PrivateRegistry()
    {
        if (!m_key)
            return;
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegCloseKey(m_key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
        // Left while another run's key is in it.
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kParent);
    }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

private:
    static constexpr const wchar_t* kParent = L"Software\\Folioscope tests";
    std::wstring m_name;
    HKEY m_key = nullptr;
};
