// Times encoding_rs decoding whole files to UTF-8, as bench_decoders times
// ours: the output handed on in pieces of 64 KiB and dropped, CPU time of the
// best of a few rounds, the input read into memory beforehand.
//
//   bench-encoding-rs ROUNDS LABEL FILE [OUTPUT]
//
// Prints the best round's seconds; with OUTPUT, also writes the UTF-8 there
// once, outside the timing, so that the outputs can be compared.

use std::io::Write;

#[repr(C)]
struct Timespec {
    tv_sec: i64,
    tv_nsec: i64,
}

extern "C" {
    fn clock_gettime(clock: i32, time: *mut Timespec) -> i32;
}

const CLOCK_PROCESS_CPUTIME_ID: i32 = 2;
const PIECE: usize = 1 << 16;

fn cpu_seconds() -> f64 {
    let mut time = Timespec { tv_sec: 0, tv_nsec: 0 };
    unsafe { clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &mut time) };
    time.tv_sec as f64 + time.tv_nsec as f64 * 1e-9
}

// Decodes input, handing each full piece to sink.
fn decode(encoding: &'static encoding_rs::Encoding, input: &[u8], piece: &mut [u8], sink: &mut dyn FnMut(&[u8])) {
    let mut decoder = encoding.new_decoder_with_bom_removal();
    let mut read = 0;
    loop {
        let (result, consumed, written, _) = decoder.decode_to_utf8(&input[read..], piece, true);
        read += consumed;
        sink(&piece[..written]);
        if let encoding_rs::CoderResult::InputEmpty = result {
            break;
        }
    }
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    if args.len() < 4 {
        eprintln!("usage: {} ROUNDS LABEL FILE [OUTPUT]", args[0]);
        std::process::exit(2);
    }
    let rounds: usize = args[1].parse().expect("ROUNDS is a number");
    let encoding = encoding_rs::Encoding::for_label(args[2].as_bytes()).expect("a label encoding_rs knows");
    let input = std::fs::read(&args[3]).expect("FILE can be read");
    let mut piece = vec![0u8; PIECE];
    if let Some(path) = args.get(4) {
        let mut file = std::io::BufWriter::new(std::fs::File::create(path).expect("OUTPUT can be created"));
        decode(encoding, &input, &mut piece, &mut |bytes| file.write_all(bytes).expect("OUTPUT can be written"));
    }
    let mut best = f64::MAX;
    let mut total = 0usize;
    for _ in 0..rounds {
        let start = cpu_seconds();
        decode(encoding, &input, &mut piece, &mut |bytes| total += bytes.len());
        best = best.min(cpu_seconds() - start);
    }
    // The total keeps the decoding from being optimised away.
    println!("{:.6} {}", best, total / rounds.max(1));
}
