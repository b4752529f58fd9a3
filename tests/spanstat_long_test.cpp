// More words of one length than a 32-bit counter holds: 2^31 + 5 one-letter
// words, about 4.3 GB, generated into a FIFO and never written to disk.
#include "child.hpp"
#include "texts.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

TEST(Long, CountsPastTwoToTheThirtyOne)
{
	SKIP_ON_WINDOWS("it has no FIFOs");
	constexpr std::size_t chunk_words = 32768;
	constexpr std::size_t chunks = 65536; // 2^31 words in all
	constexpr std::string_view rest = "a\na\na\na\na\n";

	fs::path dir = scratch_dir("spanstat-long");
	fs::path fifo = dir / "words";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

	bool written = true;
	std::thread writer([&] {
		std::string chunk;
		for (std::size_t i = 0; i < chunk_words; i++)
			chunk += "a\n";
		int fd = open(fifo.c_str(), O_WRONLY);
		fcntl(fd, F_SETPIPE_SZ, 1 << 20); // fewer, larger reads
		auto put = [&](std::string_view s) {
			while (!s.empty()) {
				ssize_t w = write(fd, s.data(), s.size());
				if (w < 0 && errno == EINTR)
					continue;
				if (w <= 0) {
					written = false;
					return;
				}
				s.remove_prefix(static_cast<std::size_t>(w));
			}
		};
		for (std::size_t i = 0; i < chunks && written; i++)
			put(chunk);
		put(rest);
		close(fd);
	});
	Child c(spanstat_path, dir.string());
	c.send("words\n");
	Result r = c.finish(std::chrono::minutes(2));
	writer.join();
	fs::remove_all(dir);
	EXPECT_TRUE(written);
	EXPECT_EQ(r,
	          expect(prompt + head + "Wortlaenge 1: 2147483653\n", "", 0));
}
