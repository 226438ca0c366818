// The plugin the bridge registers for itself, `__TRELLIS_CHANNEL__`, with the one command
// `fetch`: it hands a page the staged data named by the Trellis-Channel-Id header, once.
#pragma once

#include <memory>

#include "bridge/plugin.h"
#include "bridge/staged_reply_table.h"

namespace corvane::bridge {

class ChannelPlugin : public Plugin {
public:
    explicit ChannelPlugin(std::shared_ptr<StagedReplyTable> staging);

    std::string_view name() const override;
    bool handle(CommandCall& call) override;

private:
    std::shared_ptr<StagedReplyTable> m_staging;
};

} // namespace corvane::bridge
