// Starts a built program as a child process, feeds its standard input and
// collects standard output and standard error, with a deadline on every
// wait so that a hanging program fails its test instead of blocking the run.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

struct Result {
	std::string out;
	std::string err;
	int status; // exit status, 128 + signal number, or -1 on timeout
	bool operator==(const Result &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Result &r)
{
	return os << "{out=\"" << r.out << "\", err=\"" << r.err
	          << "\", status=" << r.status << "}";
}

// How a child is started: its working directory, and where its standard
// output goes.  By default all three streams are pipes to the test.
struct Options {
	std::string cwd{};
	bool terminal = false;   // all three streams on a pseudo-terminal
	std::string out_file{};  // standard output opened from this path
	bool out_closed = false; // standard output a pipe nobody reads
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
		if (opt.terminal)
			start_terminal(bin, opt);
		else
			start_pipes(bin, opt);
		fcntl(in_, F_SETFL, O_NONBLOCK);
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

	void close_input()
	{
		closing_ = true;
		if (pending_.empty())
			shut_input();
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
		return {out, err, status};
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
		execl(bin.c_str(), bin.c_str(), static_cast<char *>(nullptr));
		_exit(127);
	}

	void start_pipes(const std::string &bin, const Options &opt)
	{
		int in[2], o[2], e[2];
		if (pipe(in) || pipe(o) || pipe(e))
			throw std::runtime_error("pipe failed");
		pid_ = fork();
		if (pid_ < 0)
			throw std::runtime_error("fork failed");
		if (pid_ == 0) {
			dup2(in[0], 0);
			dup2(o[1], 1);
			dup2(e[1], 2);
			if (!opt.out_file.empty()) {
				int fd = open(opt.out_file.c_str(), O_WRONLY);
				if (fd < 0)
					_exit(125);
				dup2(fd, 1);
			}
			for (int fd : {in[0], in[1], o[0], o[1], e[0], e[1]})
				close(fd);
			exec(bin, opt);
		}
		close(in[0]);
		close(o[1]);
		close(e[1]);
		in_ = in[1];
		out_ = o[0];
		err_ = e[0];
		if (opt.out_closed) {
			close(out_);
			out_ = -1;
		}
	}

	// The terminal echoes what is typed and ends lines with "\r\n", as a
	// person at the console sees it; standard error shows there too.
	void start_terminal(const std::string &bin, const Options &opt)
	{
		int master = -1;
		pid_ = forkpty(&master, nullptr, nullptr, nullptr);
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

	// One round of moving bytes; false when the deadline passed or
	// nothing is left to move.
	bool pump(clock::time_point deadline)
	{
		pollfd fds[3];
		nfds_t n = 0;
		if (in_ >= 0 && !pending_.empty())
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
		int r = poll(fds, n, static_cast<int>(left.count()));
		if (r < 0 && errno == EINTR)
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
		ssize_t w = write(in_, pending_.data(), pending_.size());
		if (w < 0 && (errno == EAGAIN || errno == EINTR))
			return;
		if (w < 0) // the child closed its input: the rest is unread
			pending_.clear();
		else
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

	pid_t pid_ = -1;
	int in_ = -1, out_ = -1, err_ = -1;
	std::string pending_;
	bool closing_ = false;
};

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
