// The event stream of the local server: progress and other events to every page that listens.
#include "shell/server/server_events.h"

namespace ovelle {

std::string sse_message(std::string_view name, std::string_view payload_json) {
  std::string out = "event: ";
  out.append(name).append("\n");
  size_t start = 0;
  for (;;) {
    size_t nl = payload_json.find('\n', start);
    // The payload "a\nb" becomes "data: a" and "data: b"; an empty payload still gets one empty
    // data line.
    out.append("data: ").append(payload_json.substr(start, nl == std::string_view::npos ? nl : nl - start)).append("\n");
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  out.append("\n");
  return out;
}

std::optional<std::string> ServerEvents::Stream::next(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before waiting, so an event queued between two calls is not missed.
  wake_.wait_for(lock, wait, [this] { return closed_ || !pending_.empty(); });
  // The queue comes before the closed flag, so events already queued are still delivered after
  // closing.
  if (!pending_.empty()) {
    std::string text = std::move(pending_.front());
    pending_.pop_front();
    return text;
  }
  if (closed_) return std::nullopt;
  return std::string();
}

std::shared_ptr<ServerEvents::Stream> ServerEvents::open() {
  auto stream = std::make_shared<Stream>();
  std::lock_guard<std::mutex> lock(mutex_);
  // Read under the mutex that close_all() holds, so a stream opened during the stop starts closed
  // instead of being left waiting.
  if (closed_)
    stream->closed_ = true;
  else
    streams_.insert(stream);
  return stream;
}

void ServerEvents::close(const std::shared_ptr<Stream>& stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The reader's own shared pointer keeps the stream alive; erasing one that close_all() already
  // dropped does nothing.
  streams_.erase(stream);
}

void ServerEvents::publish(std::string_view name, std::string_view payload_json) {
  std::string text = sse_message(name, payload_json);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& stream : streams_) {
    {
      // Lock order is the set's mutex, then the stream's. next() takes only the stream's, so the
      // two cannot deadlock.
      std::lock_guard<std::mutex> stream_lock(stream->mutex_);
      stream->pending_.push_back(text);
    }
    stream->wake_.notify_one();
  }
}

void ServerEvents::close_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (const auto& stream : streams_) {
    {
      std::lock_guard<std::mutex> stream_lock(stream->mutex_);
      stream->closed_ = true;
    }
    stream->wake_.notify_one();
  }
  streams_.clear();
}

}  // namespace ovelle
