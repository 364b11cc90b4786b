#pragma once

#include <string>
#include <utility>
#include <vector>

// PDF documents made for the tests with qpdf, as bytes.
struct TestDocument
{
    enum class Encryption
    {
        None,
        Rc4,
        Aes128,
        Aes256
    };

    // Information entries: name without the slash, raw string bytes.
    std::vector<std::pair<std::string, std::string>> info;
    bool withInfo = true;
    bool withId = true;
    int pages = 1;
    Encryption encryption = Encryption::None;
    std::string userPassword;
    std::string ownerPassword = "owner";

    std::string bytes() const;
};

// The document with an incremental update appended that gives the trailer a new Info dictionary.
std::string withInfoUpdate(
    const std::string& pdf, const std::vector<std::pair<std::string, std::string>>& info);

void writeBytes(const std::string& path, const std::string& bytes);
