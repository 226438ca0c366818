/*
 * Serves the `image` commands of the bridge. handle() matches each call by name, checks its
 * arguments on the calling thread, and stores images built from RGBA bytes, PNG or ICO data, or a
 * file in the shared resource table, then answers with the new id. Decoding and file reads go to
 * the task pool set by initialize(), and each such task answers through its own copy of the call's
 * responder. The rgba and size commands look an id up in that same table, so an id closed
 * elsewhere in the table is refused here too.
 */
#include "builtins/image/image_plugin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "bridge/args.h"
#include "bridge/task_pool.h"
#include "builtins/image/image.h"
#include "builtins/image/image_decoder.h"

namespace corvane::builtins {
namespace {

// Closes the descriptor it holds when it goes out of scope, so every return path of
// read_image_file releases the file; a negative descriptor is kept without being closed.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is removed so that no two handles close the same descriptor.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string read_failure(const std::string& path, const std::string& reason) {
    return "failed to read " + path + ": " + reason;
}

// Reads an image file. Only regular files are read (a device or a pipe could block or
// never end), and only past the first bytes when these look like an image.
std::expected<bridge::Bytes, std::string> read_image_file(const std::string& path) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO with no writer, and the regular-file
    // check below refuses such a file before any read; O_NOCTTY keeps a terminal from becoming the
    // controlling terminal.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return std::unexpected(read_failure(path, std::strerror(errno)));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return std::unexpected(read_failure(path, std::strerror(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(read_failure(path, "not a regular file"));
    }
    bridge::Bytes bytes;
    // The size from fstat only sizes the buffer up front; reading goes on until read() reports the
    // end, so the bytes read are what the file holds at that time.
    bytes.reserve(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 1);
    std::uint8_t chunk[65536];
    bool checked = false;
    while (true) {
        ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            // A read cut short by a signal is retried rather than reported.
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(read_failure(path, std::strerror(errno)));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        // The check runs once, as soon as eight bytes have arrived, which may be after a first
        // chunk of up to 65536 bytes.
        if (!checked && bytes.size() >= 8) {
            checked = true;
            // Data that does not start like an image is returned with whatever was read so far, so
            // a large file of another kind is not read to its end.
            if (!looks_like_image(bytes)) {
                return bytes; // the decoder names the problem
            }
        }
    }
}

class ImagePlugin final : public bridge::Plugin {
public:
    explicit ImagePlugin(std::shared_ptr<ResourceTable> table) : m_table(std::move(table)) {}

    std::string_view name() const override { return "image"; }

    std::expected<void, std::string> initialize(bridge::PluginEnv& env) override {
        m_pool = &env.pool;
        return {};
    }

    // Returns false, without answering, for a command it does not know; every path of a known
    // command answers, here or later from the pool.
    bool handle(bridge::CommandCall& call) override {
        const std::string& cmd = call.command;
        if (cmd == "new") {
            make_new(call);
        } else if (cmd == "from_bytes") {
            from_bytes(call);
        } else if (cmd == "from_path") {
            from_path(call);
        } else if (cmd == "rgba") {
            // lookup has already rejected the call when it returns nothing, so only a found image
            // is answered.
            if (auto image = lookup(call)) {
                call.responder.respond_bytes((*image)->rgba());
            }
        } else if (cmd == "size") {
            if (auto image = lookup(call)) {
                call.responder.respond(
                    Json{{"width", (*image)->width()}, {"height", (*image)->height()}});
            }
        } else {
            return false;
        }
        return true;
    }

private:
    // The image a call names by `rid`; on failure the call is already answered.
    std::optional<std::shared_ptr<Image>> lookup(bridge::CommandCall& call) const {
        auto rid = bridge::require_u32(call, "rid");
        if (!rid) {
            call.responder.reject(Json(rid.error()));
            return std::nullopt;
        }
        // get<Image> fails both for an unknown id and for an id that holds another kind of
        // resource, and its error becomes the rejection.
        auto image = m_table->get<Image>(*rid);
        if (!image) {
            call.responder.reject(Json(image.error()));
            return std::nullopt;
        }
        return *image;
    }

    void make_new(bridge::CommandCall& call) const {
        auto rgba = bridge::require_bytes(call, "rgba");
        if (!rgba) {
            call.responder.reject(Json(rgba.error()));
            return;
        }
        // Arguments are checked in the order rgba, width, height, and the first missing or
        // malformed one is the one reported.
        auto width = bridge::require_u32(call, "width");
        if (!width) {
            call.responder.reject(Json(width.error()));
            return;
        }
        auto height = bridge::require_u32(call, "height");
        if (!height) {
            call.responder.reject(Json(height.error()));
            return;
        }
        // Width x height fits in 64 bits; times 4 it might not, so compare in pixels.
        const std::uint64_t pixels = std::uint64_t{*width} * *height;
        // For 2 x 2 pixels, 15 or 17 bytes fail the remainder test and 12 bytes fail the count; a
        // width of 0 gives 0 pixels, so an empty byte array passes.
        if (rgba->size() % 4 != 0 || rgba->size() / 4 != pixels) {
            call.responder.reject(Json(bridge::invalid_args(
                "rgba", call.command,
                "expected " + std::to_string(*width) + " x " + std::to_string(*height) +
                    " x 4 bytes of RGBA pixels, found " + std::to_string(rgba->size()))));
            return;
        }
        // The image is stored on the calling thread, since checked bytes need no decoding.
        add(*m_table, call.responder, DecodedImage{*width, *height, std::move(*rgba)});
    }

    void from_bytes(bridge::CommandCall& call) const {
        bridge::Bytes data;
        // A binary payload is taken as the encoded data itself.
        if (auto* raw = std::get_if<bridge::Bytes>(&call.body)) {
            data = std::move(*raw);
        } else {
            // A raw payload sent as a posted message arrives as a JSON array of numbers;
            // it counts as the `bytes` argument.
            if (auto& body = std::get<Json>(call.body); body.is_array()) {
                body = Json{{"bytes", std::move(body)}};
            }
            // require_bytes then reports a missing or non-byte `bytes` key, including an
            // out-of-range number inside a wrapped array.
            auto bytes = bridge::require_bytes(call, "bytes");
            if (!bytes) {
                call.responder.reject(Json(bytes.error()));
                return;
            }
            data = std::move(*bytes);
        }
        // The task holds its own copy of the table pointer and owns the data, so it keeps the
        // table alive and does not depend on the call object once queued.
        run(call.responder, [table = m_table, data = std::move(data)](const bridge::Responder& r) {
            auto decoded = decode_image(data);
            if (!decoded) {
                r.reject(Json(decoded.error()));
                return;
            }
            add(*table, r, std::move(*decoded));
        });
    }

    void from_path(bridge::CommandCall& call) const {
        auto path = bridge::require_string(call, "path");
        if (!path) {
            call.responder.reject(Json(path.error()));
            return;
        }
        run(call.responder, [table = m_table, path = std::move(*path)](const bridge::Responder& r) {
            // Read failures keep their own "failed to read" message; decoding errors come from
            // decode_image.
            auto data = read_image_file(path);
            if (!data) {
                r.reject(Json(data.error()));
                return;
            }
            auto decoded = decode_image(*data);
            if (!decoded) {
                r.reject(Json(decoded.error()));
                return;
            }
            add(*table, r, std::move(*decoded));
        });
    }

    // Stores a decoded image in the table and answers with its id, or rejects with the table's
    // error when it cannot add one; being static, it can be called from pool tasks that hold no
    // plugin pointer.
    static void add(ResourceTable& table, const bridge::Responder& responder,
                    DecodedImage decoded) {
        auto id = table.add(
            std::make_shared<Image>(decoded.width, decoded.height, std::move(decoded.rgba)));
        if (!id) {
            responder.reject(Json(id.error()));
            return;
        }
        responder.respond(Json(*id));
    }

    // Decoding and file reads run on the task pool, away from the main thread. A task
    // must not throw (the pool does not catch), so running out of memory is answered.
    template <typename Work> void run(bridge::Responder responder, Work work) const {
        // The responder is moved into the task, which answers through it after the calling
        // function has returned.
        auto task = [responder = std::move(responder), work = std::move(work)] {
            try {
                work(responder);
            } catch (const std::bad_alloc&) {
                responder.reject(Json("out of memory"));
            }
        };
        // Without a pool, as before initialize() has run, the work runs inline on the calling
        // thread.
        if (m_pool != nullptr) {
            m_pool->spawn(std::move(task));
        } else {
            task();
        }
    }

    // Shared with anything else given the same table, such as the resources plugin that closes
    // ids.
    const std::shared_ptr<ResourceTable> m_table;
    // Set by initialize(), before any call; outlives the plugin.
    bridge::TaskPool* m_pool = nullptr;
};

} // namespace

// ImagePlugin stays local to this file; callers only see the base class.
std::unique_ptr<bridge::Plugin> make_image_plugin(std::shared_ptr<ResourceTable> table) {
    return std::make_unique<ImagePlugin>(std::move(table));
}

} // namespace corvane::builtins
