import { afterEach, describe, expect, it, vi } from 'vitest'

const commandError = { user_error_string_desc: 'N/A', library_generated_error_desc: 'disk I/O error', err_code: 2 }

// The event receiver is chosen when the bridge loads, so each test loads it afresh.
async function loadBridge() {
  vi.resetModules()
  const { invokeCommand } = await import('./invoke')
  const { listen } = await import('./events')
  return { invokeCommand, listen }
}

afterEach(() => {
  vi.unstubAllGlobals()
  delete window.__ovelleEvent
  sessionStorage.clear()
  window.history.replaceState(null, '', '/')
})

describe('over HTTP', () => {
  function serve(answer: unknown) {
    const fetch = vi.fn(async (_url: string, _init: RequestInit) => new Response(JSON.stringify(answer), { status: 200 }))
    vi.stubGlobal('fetch', fetch)
    return fetch
  }

  it('posts the arguments to /ipc/NAME with the name URL-encoded', async () => {
    const fetch = serve({ ok: '/' })
    const { invokeCommand } = await loadBridge()
    await expect(invokeCommand('plugin:path|sep')).resolves.toBe('/')
    await invokeCommand('disk_scan', { target: '/srv', snapshotFile: '', snapshotFlag: false })
    expect(fetch.mock.calls[0][0]).toBe('/ipc/plugin%3Apath%7Csep')
    expect(fetch.mock.calls[0][1]).toMatchObject({ method: 'POST', body: '{}' })
    expect(fetch.mock.calls[1][0]).toBe('/ipc/disk_scan')
    expect(JSON.parse(fetch.mock.calls[1][1].body as string)).toEqual({ target: '/srv', snapshotFile: '', snapshotFlag: false })
  })

  it.each([
    ['a null result', { ok: null }, 'resolves', null],
    ['an error record', { err: commandError }, 'rejects', commandError],
    ['a bridge rejection', { rejected: 'Command nope not found' }, 'rejects', 'Command nope not found'],
  ])('settles %s', async (_, answer, way, value) => {
    serve(answer)
    const { invokeCommand } = await loadBridge()
    const call = invokeCommand('nope')
    if (way === 'resolves') await expect(call).resolves.toEqual(value)
    else await expect(call).rejects.toEqual(value)
  })

  it('sends the token of the address with every call and keeps it for reloads without it', async () => {
    const fetch = serve({ ok: null })
    const streams: string[] = []
    vi.stubGlobal('EventSource', class extends EventTarget {
      constructor(url: string) {
        super()
        streams.push(url)
      }
    })
    window.history.replaceState(null, '', '/?token=a1%2Bb')
    let bridge = await loadBridge()
    await bridge.invokeCommand('retreive_disks')
    bridge.listen('progress', () => {}, () => {})

    window.history.replaceState(null, '', '/')
    bridge = await loadBridge()
    await bridge.invokeCommand('retreive_disks')

    const headers = fetch.mock.calls.map(([, init]) => init.headers)
    expect(headers).toEqual(Array(3).fill({ 'Content-Type': 'application/json', 'X-Ovelle-Token': 'a1+b' }))
    expect(streams).toEqual(['/events?token=a1%2Bb'])
    expect(document.cookie).toBe('')
  })

  it('rejects with a text when the server refuses the request', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('forbidden', { status: 403, statusText: 'Forbidden' })))
    const { invokeCommand } = await loadBridge()
    await expect(invokeCommand('retreive_disks')).rejects.toBe('403 Forbidden: forbidden')
  })

  it('receives events from the server event stream', async () => {
    const streams: FakeEventSource[] = []
    class FakeEventSource extends EventTarget {
      constructor(readonly url: string) {
        super()
        streams.push(this)
      }
    }
    vi.stubGlobal('EventSource', FakeEventSource)
    serve({ ok: 3 })
    const { listen } = await loadBridge()
    const seen: unknown[] = []
    listen('progress', (payload) => seen.push(payload), () => {})
    listen('progress', (payload) => seen.push(`second ${payload}`), () => {})
    expect(streams.map((stream) => stream.url)).toEqual(['/events?token='])
    streams[0].dispatchEvent(new MessageEvent('progress', { data: '10000' }))
    expect(seen).toEqual([10000, 'second 10000'])
  })
})

describe('in the desktop window', () => {
  // The window serves calls on the page's own origin; only events come through the window itself.
  function inWindow(answer: (name: string, args: Record<string, unknown>) => unknown) {
    vi.stubGlobal('location', new URL('ovelle://app/index.html'))
    const calls: [string, Record<string, unknown>][] = []
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) => {
        const name = decodeURIComponent(url.slice('/ipc/'.length))
        const args = JSON.parse(init.body as string)
        calls.push([name, args])
        return new Response(JSON.stringify(answer(name, args)), { status: 200 })
      }),
    )
    const EventSource = vi.fn()
    vi.stubGlobal('EventSource', EventSource)
    return { calls, EventSource }
  }

  it('calls through fetch on the page\'s own origin', async () => {
    const { calls } = inWindow((name) => (name === 'retreive_disks' ? { ok: [] } : { err: commandError }))
    const { invokeCommand } = await loadBridge()
    await expect(invokeCommand('retreive_disks', {})).resolves.toEqual([])
    await expect(invokeCommand('delete_snapshot_file', { selectedRowFileName: 'x' })).rejects.toEqual(commandError)
    expect(calls.at(-1)).toEqual(['delete_snapshot_file', { selectedRowFileName: 'x' }])
  })

  it('fans each event out to every listener and ends a subscription by its id', async () => {
    const { calls, EventSource } = inWindow((name) => (name === 'plugin:event|listen' ? { ok: 42 } : { ok: null }))
    const { listen } = await loadBridge()
    const first: unknown[] = []
    const second: unknown[] = []
    const stopFirst = listen('progress', (payload) => first.push(payload), () => {})
    listen('progress', (payload) => second.push(payload), () => {})

    window.__ovelleEvent!('progress', 10000)
    stopFirst()
    window.__ovelleEvent!('progress', 20000)
    window.__ovelleEvent!('other', 1)

    expect(first).toEqual([10000])
    expect(second).toEqual([10000, 20000])
    await vi.waitFor(() => expect(calls).toContainEqual(['plugin:event|unlisten', { event: 'progress', eventId: 42 }]))
    expect(calls).toContainEqual(['plugin:event|listen', { event: 'progress' }])
    expect(EventSource).not.toHaveBeenCalled()
  })

  it('reports a refused subscription and sends no unlisten for it', async () => {
    const { calls } = inWindow(() => ({ rejected: 'not allowed' }))
    const { listen } = await loadBridge()
    const failures: unknown[] = []
    const stop = listen('progress', () => {}, (error) => failures.push(error))
    await vi.waitFor(() => expect(failures).toEqual(['not allowed']))
    stop()
    await Promise.resolve()
    expect(calls.map(([name]) => name)).toEqual(['plugin:event|listen'])
  })
})
