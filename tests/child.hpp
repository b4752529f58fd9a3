// Starts a built program as a child process, feeds its standard input and
// collects standard output and standard error, with a deadline on every
// wait so that a hanging program fails its test instead of blocking the run.
#pragma once

#include "program.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct Result {
	std::string out;
	std::string err;
	int status; // exit status, 128 + signal number, or -1 on timeout
	bool operator==(const Result &) const = default;
};

// What a run should give, in lines ended as the platform ends them.
inline Result expect(std::string_view out, std::string_view err, int status)
{
	return {lines(out), lines(err), status};
}

inline std::ostream &operator<<(std::ostream &os, const Result &r)
{
	return os << "{out=\"" << r.out << "\", err=\"" << r.err
	          << "\", status=" << r.status << "}";
}

// How a child is started: its working directory, and what its standard
// streams are.  By default all three are pipes to the test.
struct Options {
	std::string cwd{};
	bool terminal = false; // all three streams on a pseudo-terminal
	bool alone = false; // there, under wine, the program is started alone
	                    // on its console, as a double-click starts it,
	                    // and not through cmd /c, as from a shell
	std::string in_file{};       // standard input opened from this path
	std::string endless{};       // standard input repeats this without end
	bool in_nonblocking = false; // standard input in non-blocking mode
	bool in_bytewise = false;    // standard input written a byte at a time,
	                             // each once the child has read the one
	                             // before, so that each of its reads of the
	                             // pipe gets one byte
	bool then_cat = false;   // cat reads standard input after the program
	                         // ends, so that the output shows what it
	                         // left; at a terminal a shell's prompt "$ "
	                         // comes first
	std::string out_file{};  // standard output opened from this path
	bool out_closed = false; // standard output a pipe nobody reads
	bool out_shut = false;   // no standard output at all
	bool out_full = false;   // a full pipe in non-blocking mode, read
	                         // only after a while
	bool ignore_sigpipe = false;
};

class Child
{
      public:
	using clock = std::chrono::steady_clock;
	static constexpr std::chrono::milliseconds patience{10000};

	// The test process ignores SIGPIPE, so that a child that stops
	// reading early cannot kill it; the child gets the default back
	// unless told otherwise.
	explicit Child(const std::string &bin, const Options &opt = {})
	{
		std::signal(SIGPIPE, SIG_IGN);
		repeat_ = opt.endless;
		bytewise_ = opt.in_bytewise;
		if (opt.terminal)
			start_terminal(bin, opt);
		else
			start_pipes(bin, opt);
		if (in_ >= 0)
			fcntl(in_, F_SETFL, O_NONBLOCK);
		if (opt.out_full)
			std::this_thread::sleep_for(
			    std::chrono::milliseconds(100));
	}

	Child(const std::string &bin, const std::string &cwd)
	    : Child(bin, Options{.cwd = cwd})
	{
	}

	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;

	~Child()
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		for (int fd : {in_, out_, err_})
			if (fd >= 0)
				close(fd);
	}

	void send(std::string_view bytes)
	{
		pending_ += bytes;
	}

	// Endless input goes on until the child stops reading it.
	void close_input()
	{
		closing_ = repeat_.empty();
		if (closing_ && pending_.empty())
			shut_input();
	}

	// Stops reading standard output: the child's next write fails.
	void close_output()
	{
		close(out_);
		out_ = -1;
	}

	// Waits until standard output holds text; false on timeout or when
	// the child closed its output first.
	bool wait_for(std::string_view text,
	              std::chrono::milliseconds limit = patience)
	{
		auto deadline = clock::now() + limit;
		while (out.find(text) == std::string::npos)
			if (!pump(deadline))
				return false;
		return true;
	}

	// Waits until done() holds, asking again at least every 10 ms, since
	// what it asks may change without output; false on timeout.
	template <class Done>
	bool wait_until(Done done, std::chrono::milliseconds limit = patience)
	{
		auto deadline = clock::now() + limit;
		while (!done()) {
			auto now = clock::now();
			if (now >= deadline)
				return false;
			if (!pump(std::min(deadline, now + slice)) && closed())
				return done();
		}
		return true;
	}

	// Whether the child has closed its output, as every process that
	// had the terminal has at the end.
	bool closed() const
	{
		return out_ < 0 && err_ < 0;
	}

	// Whether the terminal reads lines (canonical mode), as it does for a
	// shell, or single keys, as wine's console host reads it.
	bool canonical() const
	{
		termios t{};
		return tcgetattr(in_, &t) == 0 && (t.c_lflag & ICANON) != 0;
	}

	// Makes the terminal pass its signal keys (Ctrl-C, Ctrl-Z, Ctrl-\)
	// to the reader as keys instead of turning them into signals, as
	// stty -isig does; false if its mode cannot be set.
	bool signal_keys_off()
	{
		termios t{};
		if (tcgetattr(in_, &t) != 0)
			return false;
		t.c_lflag &= ~tcflag_t{ISIG};
		return tcsetattr(in_, TCSANOW, &t) == 0;
	}

	// Closes standard input once all of it is sent, collects the rest of
	// the output and the exit status.
	Result finish(std::chrono::milliseconds limit = patience)
	{
		close_input();
		auto deadline = clock::now() + limit;
		while (out_ >= 0 || err_ >= 0)
			if (!pump(deadline))
				return {out, err, -1};
		int st = 0;
		while (waitpid(pid_, &st, 0) < 0 && errno == EINTR)
			;
		pid_ = -1;
		int status =
		    WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
		if (out.compare(0, filler_.size(), filler_) != 0)
			return {"filler lost: " + out, err, status};
		return {out.substr(filler_.size()), err, status};
	}

	std::string out, err;

      private:
	[[noreturn]] static void exec(const std::string &bin,
	                              const Options &opt)
	{
		if (!opt.ignore_sigpipe)
			std::signal(SIGPIPE, SIG_DFL);
		if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0)
			_exit(126);
		std::vector<const char *> argv;
		if (opt.then_cat)
			argv = {"/bin/sh", "-c",
			        "\"$@\"; s=$?; [ -t 0 ] && printf '$ '; cat; "
			        "exit $s",
			        "sh"};
		std::vector<std::string> emu = emulator();
		for (const auto &word : emu)
			argv.push_back(word.c_str());
		// wine gives a program that it starts on a terminal a console
		// of its own, as Windows gives one to a program double-clicked
		// in Explorer; one that cmd starts shares the console of cmd,
		// as from a shell.  cmd takes a Windows path (wine puts the
		// root of this system at Z:).
		std::string path = bin;
		if (windows && opt.terminal && !opt.alone) {
			argv.insert(argv.end(), {"cmd", "/c"});
			path.insert(0, "Z:");
			std::replace(path.begin(), path.end(), '/', '\\');
		}
		argv.push_back(path.c_str());
		argv.push_back(nullptr);
		execvp(argv[0], const_cast<char *const *>(argv.data()));
		_exit(127);
	}

	void start_pipes(const std::string &bin, const Options &opt)
	{
		int in[2], o[2], e[2];
		if (pipe(in) || pipe(o) || pipe(e))
			throw std::runtime_error("pipe failed");
		if (opt.in_nonblocking)
			fcntl(in[0], F_SETFL, O_NONBLOCK);
		if (opt.out_full)
			fill(o[1]);
		// Closed before the child starts, so that not even its first
		// write finds a reader.
		if (opt.out_closed) {
			close(o[0]);
			o[0] = -1;
		}
		pid_ = fork();
		if (pid_ < 0)
			throw std::runtime_error("fork failed");
		if (pid_ == 0) {
			dup2(in[0], 0);
			dup2(o[1], 1);
			dup2(e[1], 2);
			for (int fd : {in[0], in[1], o[0], o[1], e[0], e[1]})
				if (fd >= 0)
					close(fd);
			if (!opt.in_file.empty() &&
			    !reopen(0, opt.in_file, O_RDONLY))
				_exit(125);
			if (!opt.out_file.empty() &&
			    !reopen(1, opt.out_file, O_WRONLY))
				_exit(125);
			if (opt.out_shut)
				close(1);
			exec(bin, opt);
		}
		close(in[0]);
		close(o[1]);
		close(e[1]);
		in_ = in[1];
		out_ = o[0];
		err_ = e[0];
		if (!opt.in_file.empty()) {
			close(in_);
			in_ = -1;
		}
	}

	static bool reopen(int target, const std::string &path, int flags)
	{
		int fd = open(path.c_str(), flags);
		return fd >= 0 && dup2(fd, target) == target && close(fd) == 0;
	}

	// Fills a pipe of the smallest size with the test's own bytes, so
	// that the child finds its output full and must wait.
	void fill(int fd)
	{
		fcntl(fd, F_SETPIPE_SZ, 4096);
		fcntl(fd, F_SETFL, O_NONBLOCK);
		std::string block(4096, '#');
		ssize_t w;
		while ((w = write(fd, block.data(), block.size())) > 0)
			filler_.append(block, 0, static_cast<std::size_t>(w));
	}

	// The terminal echoes what is typed and ends lines with "\r\n", as a
	// person at the console sees it; standard error shows there too.  It
	// is wide enough that no line of a test wraps.
	void start_terminal(const std::string &bin, const Options &opt)
	{
		int master = -1;
		winsize size{.ws_row = 50,
		             .ws_col = 2000,
		             .ws_xpixel = 0,
		             .ws_ypixel = 0};
		pid_ = forkpty(&master, nullptr, nullptr, &size);
		if (pid_ < 0)
			throw std::runtime_error("forkpty failed");
		if (pid_ == 0)
			exec(bin, opt);
		out_ = master;
		in_ = dup(master);
	}

	void shut_input()
	{
		if (in_ >= 0)
			close(in_);
		in_ = -1;
	}

	// How many bytes of standard input the child has yet to read.
	int unread() const
	{
		int n = 0;
		return in_ >= 0 && ioctl(in_, FIONREAD, &n) == 0 ? n : 0;
	}

	// One round of moving bytes; false when the deadline passed or
	// nothing is left to move.  Input written a byte at a time waits while
	// the child has not read the last byte: no event tells when it does,
	// so the pipe is asked again every millisecond.
	bool pump(clock::time_point deadline)
	{
		pollfd fds[3];
		nfds_t n = 0;
		bool held = bytewise_ && unread() > 0;
		if (in_ >= 0 && !held && !(pending_.empty() && repeat_.empty()))
			fds[n++] = {in_, POLLOUT, 0};
		if (out_ >= 0)
			fds[n++] = {out_, POLLIN, 0};
		if (err_ >= 0)
			fds[n++] = {err_, POLLIN, 0};
		if (n == 0)
			return false;
		auto left =
		    std::chrono::duration_cast<std::chrono::milliseconds>(
		        deadline - clock::now());
		if (left.count() <= 0)
			return false;
		int r = poll(fds, n, held ? 1 : static_cast<int>(left.count()));
		if ((r < 0 && errno == EINTR) || (r == 0 && held))
			return true;
		if (r <= 0)
			return false;
		for (nfds_t i = 0; i < n; i++) {
			if (fds[i].revents == 0)
				continue;
			if (fds[i].fd == in_)
				feed();
			else
				drain(fds[i].fd == out_ ? out_ : err_,
				      fds[i].fd == out_ ? out : err);
		}
		return true;
	}

	void feed()
	{
		while (pending_.size() < 65536 && !repeat_.empty())
			pending_ += repeat_;
		ssize_t w = write(in_, pending_.data(),
		                  bytewise_ ? 1 : pending_.size());
		if (w < 0 && (errno == EAGAIN || errno == EINTR))
			return;
		if (w < 0) { // the child closed its input: the rest is unread
			pending_.clear();
			repeat_.clear();
			shut_input();
		} else
			pending_.erase(0, static_cast<std::size_t>(w));
		if (pending_.empty() && closing_)
			shut_input();
	}

	static void drain(int &fd, std::string &into)
	{
		char buf[65536];
		ssize_t r = read(fd, buf, sizeof buf);
		if (r < 0 && (errno == EINTR || errno == EAGAIN))
			return;
		// A terminal whose other side is gone reads as EIO.
		if (r <= 0) {
			close(fd);
			fd = -1;
			return;
		}
		into.append(buf, static_cast<std::size_t>(r));
	}

	static constexpr std::chrono::milliseconds slice{10};
	pid_t pid_ = -1;
	int in_ = -1, out_ = -1, err_ = -1;
	std::string pending_, repeat_, filler_;
	bool closing_ = false, bytewise_ = false;
};

// What a terminal shows after the given output: its rows ended in "\r\n",
// as the terminal's own echo ends them, up to the row of the cursor.  Under
// wine a terminal is a Windows console, whose host draws the program's
// output with a few control sequences: erase to the end of the row, move
// the cursor right (which it does in place of writing a blank), hide and
// show the cursor.  Any other sequence shows as itself, so that a test
// sees it.
inline std::string screen(std::string_view raw)
{
	std::vector<std::vector<std::string>> rows(1); // cells of UTF-8
	std::size_t row = 0, col = 0;
	auto put = [&](std::string_view cell) {
		auto &r = rows[row];
		if (r.size() <= col)
			r.resize(col + 1, " ");
		r[col++] = cell;
	};
	for (std::size_t i = 0; i < raw.size();) {
		if (raw.compare(i, 2, "\x1b[") == 0) {
			std::size_t end =
			    raw.find_first_not_of("0123456789;?", i + 2);
			if (end == raw.npos)
				end = raw.size() - 1;
			std::string_view args = raw.substr(i + 2, end - i - 2);
			char op = raw[end];
			if (op == 'K')
				rows[row].resize(
				    std::min(rows[row].size(), col));
			else if (op == 'C') {
				col += args.empty()
				           ? 1
				           : std::stoul(std::string(args));
				rows[row].resize(
				    std::max(rows[row].size(), col), " ");
			} else if (args != "?25" || (op != 'h' && op != 'l'))
				for (char b : raw.substr(i, end + 1 - i))
					put(std::string(1, b));
			i = end + 1;
		} else if (raw[i] == '\r') {
			col = 0;
			i++;
		} else if (raw[i] == '\n') {
			if (++row == rows.size())
				rows.emplace_back();
			i++;
		} else {
			// A character takes one cell, whatever the bytes of its
			// UTF-8.
			std::size_t n = 1;
			while (i + n < raw.size() &&
			       (static_cast<unsigned char>(raw[i + n]) &
			        0xc0) == 0x80)
				n++;
			put(raw.substr(i, n));
			i += n;
		}
	}
	std::string shown;
	for (std::size_t r = 0; r <= row; r++) {
		for (const auto &cell : rows[r])
			shown += cell;
		if (r < row)
			shown += "\r\n";
	}
	return shown;
}

// A new folder of the test's own in testing::TempDir(), which honours
// TMPDIR.
inline std::filesystem::path scratch_dir(const std::string &what)
{
	std::string name = testing::TempDir() + what + "-XXXXXX";
	if (mkdtemp(name.data()) == nullptr)
		throw std::runtime_error("cannot make " + name);
	return name;
}

// Names a row of a parameterised table after its "what" field.
inline constexpr auto by_what = [](const auto &row) {
	return std::string(row.param.what);
};

// Runs bin to its end with the given standard input.
inline Result run(const std::string &bin, std::string_view input,
                  const Options &opt)
{
	Child c(bin, opt);
	c.send(input);
	return c.finish();
}

inline Result run(const std::string &bin, std::string_view input,
                  const std::string &cwd = "")
{
	return run(bin, input, Options{.cwd = cwd});
}
