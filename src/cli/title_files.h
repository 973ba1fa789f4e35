// The files of the working directory, with the title image found elsewhere
// when the directory has none of its own: the program only reads it, so
// one installed copy serves every directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace cli {

class TitleFiles : public plat::FilePort {
public:
    // places: full paths of the title image to try, in order, after the
    // working directory's own.
    TitleFiles(plat::FilePort& dir, std::vector<std::string> places);

    // A title image missing everywhere fails with every path tried.
    std::string read_all(const std::string& name) override;
    std::unique_ptr<Reader> open_reader(const std::string& name) override;
    bool exists(const std::string& name) override;
    // Everything else is the working directory's own: each operation of
    // FilePort is handed on as it is.
    void replace(const std::string& name, std::string_view data) override { dir_.replace(name, data); }
    void keep_copy(const std::string& like, const std::string& to, std::string_view data) override {
        dir_.keep_copy(like, to, data);
    }
    void set_kind_check(KindCheck check) override { dir_.set_kind_check(check); }
    std::vector<std::string> recover_interrupted(const std::vector<std::string>& names) override {
        return dir_.recover_interrupted(names);
    }
    void lock_saves() override { dir_.lock_saves(); }
    void unlock_saves() override { dir_.unlock_saves(); }
    void append(const std::string& name, std::string_view data) override { dir_.append(name, data); }
    void remove(const std::string& name) override { dir_.remove(name); }
    std::string path_of(const std::string& name) override { return dir_.path_of(name); }
    std::unique_ptr<PrivateCopy> private_copy(const std::string& name) override { return dir_.private_copy(name); }

    // The title image to use: the working directory's, else the first of the
    // places that exists; "" when there is none.
    std::string title_path();

private:
    // The first of the places that has the title image; "" when none has.
    std::string first_place() const;
    // The same, but throws naming every path tried when none has.
    std::string title_elsewhere();

    plat::FilePort& dir_;
    std::vector<std::string> places_;
};

}  // namespace cli
